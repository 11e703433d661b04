<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_PT">
<context>
    <name>VANTRELSTUDIO</name>
    <message>
        <source>EngLish</source>
        <translation>English</translation>
    </message>
    <message>
        <source>SimplifiedChinese</source>
        <translation>简体中文</translation>
    </message>
    <message>
        <source>TraditionalChinese</source>
        <translation>繁體中文</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>日本語</translation>
    </message>
    <message>
        <source>German</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>French</source>
        <translation>Français</translation>
    </message>
    <message>
        <source>Spanish</source>
        <translation>Español</translation>
    </message>
    <message>
        <source>Italian</source>
        <translation>Italiano</translation>
    </message>
    <message>
        <source>Portuguese</source>
        <translation>Português</translation>
    </message>
    <message>
        <source>Thai</source>
        <translation>ไทย</translation>
    </message>
    <message>
        <source>Vietnamese</source>
        <translation>Tiếng Việt</translation>
    </message>
    <message>
        <source>Indonesian</source>
        <translation>Bahasa Indonesia</translation>
    </message>
    <message>
        <source>Malay</source>
        <translation>Bahasa Melayu</translation>
    </message>
    <message>
        <source>Filipino</source>
        <translation>Filipino</translation>
    </message>
    <message>
        <source>Flip</source>
        <translation>Inverter</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>Espelhar</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Gravar</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Definições</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>Min60</source>
        <translation>60 min</translation>
    </message>
    <message>
        <source>Min30</source>
        <translation>30 min</translation>
    </message>
    <message>
        <source>Min15</source>
        <translation>15 min</translation>
    </message>
    <message>
        <source>Hour2</source>
        <translation>2 horas</translation>
    </message>
    <message>
        <source>LandscapeTips</source>
        <translation>Mudar para paisagem antes de transmitir?</translation>
    </message>
    <message>
        <source>TooltipMiniLayout</source>
        <translation>Esquema compacto</translation>
    </message>
    <message>
        <source>TooltipOpenPreviewWindow</source>
        <translation>Abrir janela de pré-visualização separada</translation>
    </message>
    <message>
        <source>TooltipExitPreviewWindow</source>
        <translation>Fechar janela de pré-visualização separada</translation>
    </message>
    <message>
        <source>TooltipGlobalSettings</source>
        <translation>Definições globais</translation>
    </message>
    <message>
        <source>AccountErrHttpInternalError</source>
        <translation type="unfinished">Server error. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrBadGateway</source>
        <translation type="unfinished">The server could not be reached. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrServiceUnavailable</source>
        <translation type="unfinished">The service is temporarily unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrGatewayTimeout</source>
        <translation type="unfinished">The server took too long to respond. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrUnknown</source>
        <translation type="unfinished">An unknown error occurred. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrInvalidParams</source>
        <translation type="unfinished">The request contains invalid information. Please check and try again.</translation>
    </message>
    <message>
        <source>AccountErrInvalidTimestamp</source>
        <translation type="unfinished">Your computer's clock seems to be wrong. Please correct the time and try again.</translation>
    </message>
    <message>
        <source>AccountErrVerificationFailed</source>
        <translation type="unfinished">The request could not be verified. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrUnauthorized</source>
        <translation type="unfinished">This action is not authorized. Please sign in again and try later.</translation>
    </message>
    <message>
        <source>AccountErrUnknownRpcMethod</source>
        <translation type="unfinished">This feature is not available. Please update the application.</translation>
    </message>
    <message>
        <source>AccountErrRpcTimeout</source>
        <translation type="unfinished">The request timed out. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrInternalServerError</source>
        <translation type="unfinished">Server error. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrBase64DecodeError</source>
        <translation type="unfinished">The request could not be read by the server. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrPbUnmarshalError</source>
        <translation type="unfinished">The request could not be read by the server. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrPbMarshalError</source>
        <translation type="unfinished">The server could not prepare its answer. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrRpcIpUnavailable</source>
        <translation type="unfinished">The location service is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrRpcUserUnavailable</source>
        <translation type="unfinished">The account service is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrRpcLoginUnavailable</source>
        <translation type="unfinished">The sign-in service is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrRpcNotificationUnavailable</source>
        <translation type="unfinished">The notification service is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrRpcDeviceUnavailable</source>
        <translation type="unfinished">The device service is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrRpcLogReportUnavailable</source>
        <translation type="unfinished">The log service is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrRpcAbtestUnavailable</source>
        <translation type="unfinished">The experiment service is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrRpcFeedbackUnavailable</source>
        <translation type="unfinished">The feedback service is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrRedisGetError</source>
        <translation type="unfinished">Server error. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrUserAlreadyExists</source>
        <translation type="unfinished">This account already exists.</translation>
    </message>
    <message>
        <source>AccountErrUserNotFound</source>
        <translation type="unfinished">This account does not exist.</translation>
    </message>
    <message>
        <source>AccountErrUserUpdateError</source>
        <translation type="unfinished">Your account could not be updated. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrBatchUserOverLimit</source>
        <translation type="unfinished">Too many accounts were requested at once.</translation>
    </message>
    <message>
        <source>AccountErrUserTokenInvalid</source>
        <translation type="unfinished">Your sign-in session is invalid. Please sign in again.</translation>
    </message>
    <message>
        <source>AccountErrTokenExpired</source>
        <translation type="unfinished">Your session has expired. Please sign in again.</translation>
    </message>
    <message>
        <source>AccountErrTokenGenerateError</source>
        <translation type="unfinished">Your session could not be created. Please sign in again.</translation>
    </message>
    <message>
        <source>AccountErrTokenSaveError</source>
        <translation type="unfinished">Your session could not be saved. Please sign in again.</translation>
    </message>
    <message>
        <source>AccountErrTokenDeleteError</source>
        <translation type="unfinished">Your session could not be ended. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrUserInsertError</source>
        <translation type="unfinished">Your account could not be created. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrUdserTokenInvalid</source>
        <translation type="unfinished">Your sign-in session is abnormal. Please sign in again.</translation>
    </message>
    <message>
        <source>AccountErrEmailNotRegistered</source>
        <translation type="unfinished">This e-mail address is not registered.</translation>
    </message>
    <message>
        <source>AccountErrPasswordIncorrect</source>
        <translation type="unfinished">The password is incorrect. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrAccountCancelled</source>
        <translation type="unfinished">This account has been deleted.</translation>
    </message>
    <message>
        <source>AccountErrEmailAlreadyRegistered</source>
        <translation type="unfinished">This e-mail address is already registered.</translation>
    </message>
    <message>
        <source>AccountErrOldEmailNotMatch</source>
        <translation type="unfinished">The current e-mail address does not match this account.</translation>
    </message>
    <message>
        <source>AccountErrOldEmailInvalid</source>
        <translation type="unfinished">The current e-mail address is invalid.</translation>
    </message>
    <message>
        <source>AccountErrNewEmailInvalid</source>
        <translation type="unfinished">The new e-mail address is invalid.</translation>
    </message>
    <message>
        <source>AccountErrOldNewEmailSame</source>
        <translation type="unfinished">The new e-mail address is the same as the current one.</translation>
    </message>
    <message>
        <source>AccountErrNewEmailAlreadyRegistered</source>
        <translation type="unfinished">The new e-mail address is already registered.</translation>
    </message>
    <message>
        <source>AccountErrGoogleAccountAlreadyBound</source>
        <translation type="unfinished">A Google account is already linked to this account.</translation>
    </message>
    <message>
        <source>AccountErrGoogleIdTokenInvalid</source>
        <translation type="unfinished">Google sign-in failed. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrGmailUpdateFailed</source>
        <translation type="unfinished">The Google account could not be updated. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrAppleAccountAlreadyBound</source>
        <translation type="unfinished">An Apple account is already linked to this account.</translation>
    </message>
    <message>
        <source>AccountErrAppleIdTokenInvalid</source>
        <translation type="unfinished">Apple sign-in failed. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrAppleIdUpdateFailed</source>
        <translation type="unfinished">The Apple account could not be updated. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrGoogleAccountNotBound</source>
        <translation type="unfinished">No Google account is linked to this account.</translation>
    </message>
    <message>
        <source>AccountErrUnbindGoogleFailed</source>
        <translation type="unfinished">The Google account could not be unlinked. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrAppleAccountNotBound</source>
        <translation type="unfinished">No Apple account is linked to this account.</translation>
    </message>
    <message>
        <source>AccountErrUnbindAppleFailed</source>
        <translation type="unfinished">The Apple account could not be unlinked. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrEmailNotMatch</source>
        <translation type="unfinished">The e-mail address does not match this account.</translation>
    </message>
    <message>
        <source>AccountErrUserIdGetError</source>
        <translation type="unfinished">Your account could not be found. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrPasswordSame</source>
        <translation type="unfinished">The new password must differ from the current one.</translation>
    </message>
    <message>
        <source>AccountErrPasswordUpdateError</source>
        <translation type="unfinished">The password could not be changed. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrEmailInvalid</source>
        <translation type="unfinished">The e-mail address is invalid.</translation>
    </message>
    <message>
        <source>AccountErrVerifyCodeInsertError</source>
        <translation type="unfinished">The verification code could not be created. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrSendEmailError</source>
        <translation type="unfinished">The e-mail could not be sent. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrVerifyCodeInvalid</source>
        <translation type="unfinished">The verification code is incorrect.</translation>
    </message>
    <message>
        <source>AccountErrVerifyCodeUsed</source>
        <translation type="unfinished">This verification code has already been used. Please request a new one.</translation>
    </message>
    <message>
        <source>AccountErrVerifyCodeExpired</source>
        <translation type="unfinished">The verification code has expired. Please request a new one.</translation>
    </message>
    <message>
        <source>AccountErrVerifyCodeUpdateError</source>
        <translation type="unfinished">The verification code could not be updated. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrLoginTypeError</source>
        <translation type="unfinished">This sign-in method is not supported.</translation>
    </message>
    <message>
        <source>AccountErrGoogleAccountRegistered</source>
        <translation type="unfinished">This Google account is already registered.</translation>
    </message>
    <message>
        <source>AccountErrAppleAccountRegistered</source>
        <translation type="unfinished">This Apple account is already registered.</translation>
    </message>
    <message>
        <source>AccountErrGoogleAccountBoundToOther</source>
        <translation type="unfinished">This Google account is linked to another account.</translation>
    </message>
    <message>
        <source>AccountErrAppleAccountBoundToOther</source>
        <translation type="unfinished">This Apple account is linked to another account.</translation>
    </message>
    <message>
        <source>AccountErrVerifyCodeNotFound</source>
        <translation type="unfinished">No verification code was requested. Please request one first.</translation>
    </message>
    <message>
        <source>AccountErrPhoneNotRegistered</source>
        <translation type="unfinished">This phone number is not registered.</translation>
    </message>
    <message>
        <source>AccountErrPhoneAlreadyRegistered</source>
        <translation type="unfinished">This phone number is already registered.</translation>
    </message>
    <message>
        <source>AccountErrOldPhoneNotMatch</source>
        <translation type="unfinished">The current phone number does not match this account.</translation>
    </message>
    <message>
        <source>AccountErrOldPhoneInvalid</source>
        <translation type="unfinished">The current phone number is invalid.</translation>
    </message>
    <message>
        <source>AccountErrNewPhoneInvalid</source>
        <translation type="unfinished">The new phone number is invalid.</translation>
    </message>
    <message>
        <source>AccountErrOldNewPhoneSame</source>
        <translation type="unfinished">The new phone number is the same as the current one.</translation>
    </message>
    <message>
        <source>AccountErrNewPhoneAlreadyRegistered</source>
        <translation type="unfinished">The new phone number is already registered.</translation>
    </message>
    <message>
        <source>AccountErrWechatServerError</source>
        <translation type="unfinished">The WeChat service is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrWechatDecodeError</source>
        <translation type="unfinished">The WeChat answer could not be read. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrWechatResError</source>
        <translation type="unfinished">WeChat refused the request. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrPhoneInvalid</source>
        <translation type="unfinished">The phone number is invalid.</translation>
    </message>
    <message>
        <source>AccountErrPhoneNotMatch</source>
        <translation type="unfinished">The phone number does not match this account.</translation>
    </message>
    <message>
        <source>AccountErrNoticeGetNoticeListError</source>
        <translation type="unfinished">Notifications could not be loaded. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrNoticeGetUserMsgsError</source>
        <translation type="unfinished">Your messages could not be loaded. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrNoticeGetUserGetuiError</source>
        <translation type="unfinished">Notification settings could not be loaded. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrNoticeUpdateUserGetuiError</source>
        <translation type="unfinished">Notification settings could not be updated. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrNoticeInsertUserGetuiError</source>
        <translation type="unfinished">Notification settings could not be saved. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrNoticeDeleteUserMsgsError</source>
        <translation type="unfinished">Your messages could not be deleted. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrNoticeUpdateUserMsgsError</source>
        <translation type="unfinished">Your messages could not be updated. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrFileUploadParseError</source>
        <translation type="unfinished">The upload could not be read. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrFileUploadReadError</source>
        <translation type="unfinished">The uploaded file could not be read. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrAwsS3Unavailable</source>
        <translation type="unfinished">File storage is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrFileUploadFileTypeError</source>
        <translation type="unfinished">This file type is not supported.</translation>
    </message>
    <message>
        <source>AccountErrFileUploadS3Error</source>
        <translation type="unfinished">The file could not be stored. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrFileUploadLocalError</source>
        <translation type="unfinished">The file could not be stored. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrFileDeleteS3Error</source>
        <translation type="unfinished">The file could not be deleted. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrDeviceConHisGetPageListError</source>
        <translation type="unfinished">The device history could not be loaded. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrDeviceConHisInsertError</source>
        <translation type="unfinished">The device history could not be saved. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrLogInsertError</source>
        <translation type="unfinished">The log could not be saved. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrLogBatchNumOverLimit</source>
        <translation type="unfinished">Too many log entries were sent at once.</translation>
    </message>
    <message>
        <source>AccountErrAbtestGetOnlineExperimentsError</source>
        <translation type="unfinished">Settings could not be loaded. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrActivityGetPageListError</source>
        <translation type="unfinished">Activities could not be loaded. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrFeedbackInsertError</source>
        <translation type="unfinished">Your feedback could not be sent. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrKuaishouGetAccessTokenError</source>
        <translation type="unfinished">Kuaishou sign-in failed. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrKuaishouGetPushUrlError</source>
        <translation type="unfinished">The Kuaishou stream address could not be fetched. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrKuaishouGetUserinfoError</source>
        <translation type="unfinished">The Kuaishou account could not be loaded. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrKuaishouStopLiveError</source>
        <translation type="unfinished">The Kuaishou live stream could not be stopped. Please try again.</translation>
    </message>
    <message>
        <source>DeviceName</source>
        <translation>Nome do dispositivo</translation>
    </message>
    <message>
        <source>SeriesNo</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>DeviceCode</source>
        <translation>Device code</translation>
    </message>
    <message>
        <source>MACAddress</source>
        <translation>MAC address</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>Upgrade</source>
        <translation>Atualizar</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Dispositivos</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Dispositivos</translation>
    </message>
    <message>
        <source>RemoteControl</source>
        <translation>Comando</translation>
    </message>
    <message>
        <source>NoDeviceTips</source>
        <translation>Ainda não há câmaras. Ligue uma câmara por USB ou adicione uma câmara Wi-Fi.</translation>
    </message>
    <message>
        <source>SwitchConnection</source>
        <translation>Alternar entre USB e Wi-Fi</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Voltar a ligar</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Desligar</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remover</translation>
    </message>
    <message>
        <source>CopySuccess</source>
        <translation>Copiado</translation>
    </message>
    <message>
        <source>ConnectionStatus</source>
        <translation>Ligação</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>WirelessConnected</source>
        <translation>Ligada por Wi-Fi</translation>
    </message>
    <message>
        <source>UsbConnected</source>
        <translation>USB ligado</translation>
    </message>
    <message>
        <source>UsbConnectedTips</source>
        <translation>A câmara está agora também ligada por USB. Utilizar a ligação USB?</translation>
    </message>
    <message>
        <source>UseUsb</source>
        <translation>Usar USB</translation>
    </message>
    <message>
        <source>KeepWireless</source>
        <translation>Manter Wi-Fi</translation>
    </message>
    <message>
        <source>UsbNotConnectedTips</source>
        <translation>Ligue a câmara com um cabo USB e volte a alternar.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ConnectWirelessDevice</source>
        <translation>Ligar uma câmara sem fios</translation>
    </message>
    <message>
        <source>ConnectWirelessDeviceTips</source>
        <translation>Esta câmara pode funcionar por Wi-Fi. Configure a ligação Wi-Fi para a utilizar sem cabo.</translation>
    </message>
    <message>
        <source>ResetFailed</source>
        <translation>Falha ao repor</translation>
    </message>
    <message>
        <source>ResetSuccess</source>
        <translation>Definições de fábrica repostas</translation>
    </message>
    <message>
        <source>ResetRestartTips</source>
        <translation>A câmara vai reiniciar agora.</translation>
    </message>
    <message>
        <source>KeyMapping</source>
        <translation>Mapeamento de teclas</translation>
    </message>
    <message>
        <source>KeyMappingTips</source>
        <translation>Prima uma tecla do comando para ver o que faz.</translation>
    </message>
    <message>
        <source>RemoteControlSetting</source>
        <translation>Definições do comando</translation>
    </message>
    <message>
        <source>WifiName</source>
        <translation>Wi-Fi</translation>
    </message>
    <message>
        <source>View</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Effects</source>
        <translation>Effects</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Avançado</translation>
    </message>
    <message>
        <source>Assistance</source>
        <translation>Assistance</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Explosure</source>
        <translation>Exposição</translation>
    </message>
    <message>
        <source>ExplosureGain</source>
        <translation>Gain</translation>
    </message>
    <message>
        <source>Clearity</source>
        <translation>Sharpness</translation>
    </message>
    <message>
        <source>ColorTone</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>WhiteBalance</source>
        <translation>White Balance</translation>
    </message>
    <message>
        <source>BacklightContrast</source>
        <translation>Backlight Contrast</translation>
    </message>
    <message>
        <source>Focus</source>
        <translation>Focus</translation>
    </message>
    <message>
        <source>Far</source>
        <translation>Far</translation>
    </message>
    <message>
        <source>Near</source>
        <translation>Near</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Brilho</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>AntiFlicker</source>
        <translation>Anticintilação</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>HdmiOutput</source>
        <translation>Saída HDMI</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Ligada</translation>
    </message>
    <message>
        <source>NotConnected</source>
        <translation>Não ligada</translation>
    </message>
    <message>
        <source>MultiSpectral</source>
        <translation>Multi-spectral Colour Restoration</translation>
    </message>
    <message>
        <source>HDR</source>
        <translation>HDR</translation>
    </message>
    <message>
        <source>ExposureLock</source>
        <translation>Bloqueio de exposição</translation>
    </message>
    <message>
        <source>WhiteBalanceLock</source>
        <translation>Bloqueio do equilíbrio de brancos</translation>
    </message>
    <message>
        <source>FocusLock</source>
        <translation>Bloqueio de focagem</translation>
    </message>
    <message>
        <source>HdmiOrientationAuto</source>
        <translation>Not Specified</translation>
    </message>
    <message>
        <source>HdmiOrientationRotate0</source>
        <translation>Vertical</translation>
    </message>
    <message>
        <source>HdmiOrientationRotate90</source>
        <translation>Horizontal</translation>
    </message>
    <message>
        <source>HdmiOrientationRotate180</source>
        <translation>Flip Vertically</translation>
    </message>
    <message>
        <source>HdmiOrientationRotate270</source>
        <translation>Flip Horizontally</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>Bright</source>
        <translation>Bright</translation>
    </message>
    <message>
        <source>Nostalgia</source>
        <translation>Nostalgia</translation>
    </message>
    <message>
        <source>Blues</source>
        <translation>Blues</translation>
    </message>
    <message>
        <source>Cold</source>
        <translation>Cold</translation>
    </message>
    <message>
        <source>Vivid</source>
        <translation>Vivid</translation>
    </message>
    <message>
        <source>AspectRatio</source>
        <translation>Proporção</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Gravação</translation>
    </message>
    <message>
        <source>LiveStreaming</source>
        <translation>Transmissão em direto</translation>
    </message>
    <message>
        <source>Hotkey</source>
        <translation>Atalhos</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Comentários</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Apresentação</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>Horizontal 16:9</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>Vertical 9:16</translation>
    </message>
    <message>
        <source>SegmentDuration</source>
        <translation>Duração do segmento</translation>
    </message>
    <message>
        <source>RecordQuality</source>
        <translation>Qualidade da gravação</translation>
    </message>
    <message>
        <source>ChangeFolder</source>
        <translation>Alterar pasta</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Resolução</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>Taxa de bits</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>A carregar…</translation>
    </message>
    <message>
        <source>EnableHotkeys</source>
        <translation>Atalhos de teclado</translation>
    </message>
    <message>
        <source>EnableGlobalHotkeys</source>
        <translation>Atalhos noutras aplicações</translation>
    </message>
    <message>
        <source>DownloadLog</source>
        <translation>Transferir registos</translation>
    </message>
    <message>
        <source>OpenLogFolder</source>
        <translation>Abrir pasta de registos</translation>
    </message>
    <message>
        <source>ThemeLight</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>ThemeDark</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>DownloadLinkApp</source>
        <translation>Transferir a app complementar</translation>
    </message>
    <message>
        <source>LinkAppDownloadFailedTip</source>
        <translation>The download link could not be opened. Please try again later.</translation>
    </message>
    <message>
        <source>PermissionDenied</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>NotEnoughDiskSpace</source>
        <translation>Not enough disk space</translation>
    </message>
    <message>
        <source>LogFolderNotFound</source>
        <translation>Log folder not found</translation>
    </message>
    <message>
        <source>Min120</source>
        <translation>120 min</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>Sem perdas</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Alta</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>Média</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Baixa</translation>
    </message>
    <message>
        <source>NewVersionFound</source>
        <translation>Nova versão</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Mais tarde</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>Instalar</translation>
    </message>
    <message>
        <source>FeedbackDescription</source>
        <translation>Descreva o problema</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>SendDeviceDetails</source>
        <translation>Enviar dados do dispositivo</translation>
    </message>
    <message>
        <source>SendLogs</source>
        <translation>Enviar registos</translation>
    </message>
    <message>
        <source>SendCrashLogs</source>
        <translation>Enviar relatórios de falhas</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>Enviar</translation>
    </message>
    <message>
        <source>FeedbackSubmitSuccess</source>
        <translation>Feedback received. Our support team will reply within 24 hours on business days.</translation>
    </message>
    <message>
        <source>SendFailed</source>
        <translation>Falha ao enviar os comentários</translation>
    </message>
    <message>
        <source>PleaseCheckNetwork</source>
        <translation>Sem rede</translation>
    </message>
    <message>
        <source>AudioMode</source>
        <translation>Modo de áudio</translation>
    </message>
    <message>
        <source>AutoPowerOff</source>
        <translation>Desligar automaticamente</translation>
    </message>
    <message>
        <source>AutoPrivacy</source>
        <translation>Privacidade automática</translation>
    </message>
    <message>
        <source>DeviceMode</source>
        <translation>Modo do dispositivo</translation>
    </message>
    <message>
        <source>EffectsRestore</source>
        <translation>Repor efeitos</translation>
    </message>
    <message>
        <source>FactoryReset</source>
        <translation>Repor de fábrica</translation>
    </message>
    <message>
        <source>FactoryResetTips</source>
        <translation>Repor as definições de fábrica da câmara? As definições atuais serão perdidas.</translation>
    </message>
    <message>
        <source>IKnow</source>
        <translation>Entendido</translation>
    </message>
    <message>
        <source>LowLight</source>
        <translation>Melhoria com pouca luz</translation>
    </message>
    <message>
        <source>NetworkPerfLagTip</source>
        <translation>A ligação de rede está fraca; o seguimento pode ter atraso.</translation>
    </message>
    <message>
        <source>PalmGesture</source>
        <translation>Gesto da palma</translation>
    </message>
    <message>
        <source>Stabilization</source>
        <translation>Estabilização</translation>
    </message>
    <message>
        <source>StabilizationDefault</source>
        <translation>Default Stable</translation>
    </message>
    <message>
        <source>StabilizationHorizontal</source>
        <translation>Horizontal Stable</translation>
    </message>
    <message>
        <source>StabilizationViza</source>
        <translation>Position-hold Stable</translation>
    </message>
    <message>
        <source>StabilizationFree</source>
        <translation>Free Mode(FPV)</translation>
    </message>
    <message>
        <source>FollowSpeed</source>
        <translation>Velocidade de seguimento</translation>
    </message>
    <message>
        <source>RollAxis</source>
        <translation>Rolamento</translation>
    </message>
    <message>
        <source>ExitProtect</source>
        <translation>Proteção ao sair</translation>
    </message>
    <message>
        <source>AutoRotate</source>
        <translation>Rodar automaticamente</translation>
    </message>
    <message>
        <source>CameraDirection</source>
        <translation>Orientação do vídeo</translation>
    </message>
    <message>
        <source>UnionRemote</source>
        <translation>Emparelhar comando</translation>
    </message>
    <message>
        <source>PresetPos</source>
        <translation>Predefinições</translation>
    </message>
    <message>
        <source>PowerOnPos</source>
        <translation>Posição ao ligar</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Set</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Limpar</translation>
    </message>
    <message>
        <source>Meter</source>
        <translation>Medição</translation>
    </message>
    <message>
        <source>FocusMode</source>
        <translation>Modo de focagem</translation>
    </message>
    <message>
        <source>WbFineTune</source>
        <translation>Ajuste fino do equilíbrio de brancos</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Média</translation>
    </message>
    <message>
        <source>Central</source>
        <translation>Centro</translation>
    </message>
    <message>
        <source>Spot</source>
        <translation>Pontual</translation>
    </message>
    <message>
        <source>FaceFocus</source>
        <translation>Rosto</translation>
    </message>
    <message>
        <source>CustomFocus</source>
        <translation>Área selecionada</translation>
    </message>
    <message>
        <source>CenterFocus</source>
        <translation>Centro</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Battery Light</translation>
    </message>
    <message>
        <source>LedIndicatorColor</source>
        <translation>Cor do indicador</translation>
    </message>
    <message>
        <source>TurnOffLedTips</source>
        <translation>Desligar a luz de estado?</translation>
    </message>
    <message>
        <source>ElectricEnoughContent</source>
        <translation>A alimentação USB insuficiente reduz o brilho da luz</translation>
    </message>
    <message>
        <source>FillLight</source>
        <translation>Luz de preenchimento</translation>
    </message>
    <message>
        <source>LightMode</source>
        <translation>Modo de luz</translation>
    </message>
    <message>
        <source>AmbientLight</source>
        <translation>Luz ambiente</translation>
    </message>
    <message>
        <source>Cool</source>
        <translation>Cool</translation>
    </message>
    <message>
        <source>Warm</source>
        <translation>Warm</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>Balanced</translation>
    </message>
    <message>
        <source>Ambient</source>
        <translation>Ambient</translation>
    </message>
    <message>
        <source>Palette</source>
        <translation>Paleta</translation>
    </message>
    <message>
        <source>FavoriteColors</source>
        <translation>Cores favoritas</translation>
    </message>
    <message>
        <source>Breathing</source>
        <translation>Respiração</translation>
    </message>
    <message>
        <source>PowerOnEffect</source>
        <translation>Efeito de luz ao ligar</translation>
    </message>
    <message>
        <source>FillLightFavoriteExistTips</source>
        <translation>Esta cor já está nos favoritos</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Azul</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Verde</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Vermelho</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Amarelo</translation>
    </message>
    <message>
        <source>PowerOnWhenUsbConnect</source>
        <translation>Ligar quando o USB é ligado</translation>
    </message>
    <message>
        <source>ResetName</source>
        <translation>Repor nome</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>SingleClickSetOfPower</source>
        <translation>Premir uma vez o botão de ligar</translation>
    </message>
    <message>
        <source>TrackEverythingFrameSizeFailedTips</source>
        <translation>A área selecionada é demasiado pequena ou demasiado grande para o seguimento.</translation>
    </message>
    <message>
        <source>TrackEverythingGuideTips</source>
        <translation>Desenhe uma caixa à volta do que quer que a câmara siga.</translation>
    </message>
    <message>
        <source>TrackEverythingLostExitTips</source>
        <translation>O alvo esteve perdido durante demasiado tempo; o seguimento terminou.</translation>
    </message>
    <message>
        <source>TrackEverythingSelectTargetFailedTips</source>
        <translation>Não foi possível selecionar esse alvo. Tente novamente.</translation>
    </message>
    <message>
        <source>TrackEverythingTargetLostTips</source>
        <translation>Alvo perdido, a procurar…</translation>
    </message>
    <message>
        <source>YesGesture</source>
        <translation>Gesto V</translation>
    </message>
    <message>
        <source>DeviceNameSaveFailed</source>
        <translation>Failed to save device name</translation>
    </message>
    <message>
        <source>NormalModeKey</source>
        <translation>General</translation>
    </message>
    <message>
        <source>NoPresetPosTips</source>
        <translation>Preset positions are unavailable on non-PTZ devices.</translation>
    </message>
    <message>
        <source>AddPresetPosTips</source>
        <translation>No preset positions have been added for the current device. Add one in VANTREL STUDIO and try again.</translation>
    </message>
    <message>
        <source>NoPlatformTips</source>
        <translation>PTZ control is unavailable on non-PTZ devices.</translation>
    </message>
    <message>
        <source>Mixing</source>
        <translation>Mix All</translation>
    </message>
    <message>
        <source>SingleDevicePickup</source>
        <translation>Single Device Pickup</translation>
    </message>
    <message>
        <source>FilterOriginPalette</source>
        <translation>Origin/Palette</translation>
    </message>
    <message>
        <source>FilterPosi</source>
        <translation>Posi</translation>
    </message>
    <message>
        <source>FilterNega</source>
        <translation>Nega</translation>
    </message>
    <message>
        <source>FilterJFilm</source>
        <translation>J-Film</translation>
    </message>
    <message>
        <source>FilterBleachBypass</source>
        <translation>Bleach Bypass</translation>
    </message>
    <message>
        <source>FilterMonoBW</source>
        <translation>Mono B&amp;W</translation>
    </message>
    <message>
        <source>HoldToCompareHint</source>
        <translation>Mantenha premido para comparar com o original</translation>
    </message>
    <message>
        <source>HoldToCompareOriginal</source>
        <translation>Restoring the default effect</translation>
    </message>
    <message>
        <source>HoldToCompareRestored</source>
        <translation>Restoring the color grading effect</translation>
    </message>
    <message>
        <source>HoldToCompareOriginalView</source>
        <translation>Vista original</translation>
    </message>
    <message>
        <source>ColorGradingPalette</source>
        <translation>Correção de cor</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAll</source>
        <translation>Repor tudo</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAllConfirm</source>
        <translation>Repor todas as cores para as predefinições?</translation>
    </message>
    <message>
        <source>ColorGradingReset</source>
        <translation>Repor</translation>
    </message>
    <message>
        <source>ColorGradingFilter</source>
        <translation>Filtro</translation>
    </message>
    <message>
        <source>ColorGradingStrength</source>
        <translation>Intensidade</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>HoldToCompare</source>
        <translation>Manter para comparar</translation>
    </message>
    <message>
        <source>ColorPick</source>
        <translation>Escolher uma cor</translation>
    </message>
    <message>
        <source>FirmwareUpgradeBatteryLow</source>
        <translation>O dispositivo só pode ser atualizado com a bateria acima de 50%. Carregue-o primeiro.</translation>
    </message>
    <message>
        <source>SdCardSpeedLow</source>
        <translation>The SD card write speed is low and may cause data loss.</translation>
    </message>
    <message>
        <source>SdCardCapacityLow</source>
        <translation>SD card storage is low</translation>
    </message>
    <message>
        <source>SdCardCapacityNo</source>
        <translation>No more storage for recording</translation>
    </message>
    <message>
        <source>SdCardUnMounted</source>
        <translation>Sem cartão SD</translation>
    </message>
    <message>
        <source>SdCardAutoEnd</source>
        <translation>Recording ended</translation>
    </message>
    <message>
        <source>SdCardNotExist</source>
        <translation>The SD card was removed. Recording ended.</translation>
    </message>
    <message>
        <source>SdCardConflict</source>
        <translation>Unable to start recording in direct live streaming mode</translation>
    </message>
    <message>
        <source>SdCardPrivacyModeEnabled</source>
        <translation>Recording is not available in private mode</translation>
    </message>
    <message>
        <source>SdCardDuringInitEnabled</source>
        <translation>The SD card is currently initializing; recording cannot start.</translation>
    </message>
    <message>
        <source>NoLimit</source>
        <translation>Sem limite</translation>
    </message>
    <message>
        <source>FPS</source>
        <translation>FPS</translation>
    </message>
    <message>
        <source>BuildInMic</source>
        <translation>Microfone integrado</translation>
    </message>
    <message>
        <source>ExternalMic</source>
        <translation>Microfone externo</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Microfone</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>Ganho</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>AutoGain</source>
        <translation>Ganho automático</translation>
    </message>
    <message>
        <source>SdRecording</source>
        <translation>Gravação no cartão SD</translation>
    </message>
    <message>
        <source>FrameRate</source>
        <translation>Taxa de fotogramas</translation>
    </message>
    <message>
        <source>MaxFileLength</source>
        <translation>Duração máxima do ficheiro</translation>
    </message>
    <message>
        <source>StartRecording</source>
        <translation>Iniciar gravação</translation>
    </message>
    <message>
        <source>SdRecordNotAvailable</source>
        <translation>Não é possível gravar no SD com o formato de pré-visualização atual.</translation>
    </message>
    <message>
        <source>SdCard</source>
        <translation>Cartão SD</translation>
    </message>
    <message>
        <source>FirmwareUpgrade</source>
        <translation>Atualização de firmware</translation>
    </message>
    <message>
        <source>Upgrading</source>
        <translation>A atualizar</translation>
    </message>
    <message>
        <source>UpgradeSuccess</source>
        <translation>Atualização concluída</translation>
    </message>
    <message>
        <source>UpgradeFailed</source>
        <translation>Falha na atualização</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNoPackage</source>
        <translation>Nenhum pacote de firmware foi encontrado para esta câmara. Verifique a ligação de rede e tente novamente.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeDisconnected</source>
        <translation>A câmara foi desligada. Volte a ligá-la e inicie novamente a atualização.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeFlasherFailed</source>
        <translation>A câmara não aceitou o firmware. Mantenha-a ligada e inicie novamente a atualização.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNotFirmware</source>
        <translation>Este ficheiro não é firmware para esta câmara; nada foi escrito. Escolha o ficheiro de firmware deste modelo (ou transfira-o novamente) e inicie novamente a atualização.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeTimedOut</source>
        <translation>Tempo esgotado: a câmara deixou de responder. Desligue-a, volte a ligá-la e inicie novamente a atualização.</translation>
    </message>
    <message>
        <source>UpgradeTips</source>
        <translation>Mantenha a câmara ligada até a atualização terminar.</translation>
    </message>
    <message>
        <source>OfflineUpgradeFile</source>
        <translation>Atualizar a partir de ficheiro</translation>
    </message>
    <message>
        <source>OfflineUpgradeFolder</source>
        <translation>Atualizar a partir de pasta de pacotes</translation>
    </message>
    <message>
        <source>ContinueUpgrade</source>
        <translation>Atualizar mesmo assim</translation>
    </message>
    <message>
        <source>FirmwareUnsupportedTips</source>
        <translation>Este firmware destina-se a um modelo que este programa não suporta (PID %1).</translation>
    </message>
    <message>
        <source>FirmwareModelChangeTips</source>
        <translation>Este firmware destina-se a outro modelo (PID %1) que não esta câmara.</translation>
    </message>
    <message>
        <source>FirmwareWeakEvidenceTips</source>
        <translation>O conteúdo do ficheiro não confirma a que dispositivo se destina.</translation>
    </message>
    <message>
        <source>ChooseNetwork</source>
        <translation>Escolher uma rede</translation>
    </message>
    <message>
        <source>EnterPassword</source>
        <translation>Palavra-passe de</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Ligar</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>A ligar</translation>
    </message>
    <message>
        <source>Disconnecting</source>
        <translation>A desligar</translation>
    </message>
    <message>
        <source>WirelessConnectFailed</source>
        <translation>A câmara não conseguiu ligar-se à rede</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Tentar novamente</translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation>encriptada</translation>
    </message>
    <message>
        <source>UseNetwork</source>
        <translation>Usar rede</translation>
    </message>
    <message>
        <source>WirelessReconnectFailedTip</source>
        <translation>A câmara não conseguiu voltar a ligar-se à rede.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fechar</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Conta</translation>
    </message>
    <message>
        <source>AddFoundNetCamera</source>
        <translation>Adicionar</translation>
    </message>
    <message>
        <source>AddPicture</source>
        <translation>Adicionar imagem</translation>
    </message>
    <message>
        <source>AddPlatform</source>
        <translation>Adicionar plataforma</translation>
    </message>
    <message>
        <source>AddWirelessDevice</source>
        <translation>Adicionar câmara Wi-Fi</translation>
    </message>
    <message>
        <source>AllMute</source>
        <translation>Silenciar tudo</translation>
    </message>
    <message>
        <source>Already have an account? Sign in</source>
        <translation>Já tem uma conta? Inicie sessão</translation>
    </message>
    <message>
        <source>AreaClip</source>
        <translation>Recorte de área</translation>
    </message>
    <message>
        <source>AreaClipConvexTip</source>
        <translation>Desenhe uma área convexa: todos os cantos devem virar no mesmo sentido.</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Áudio</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Voltar</translation>
    </message>
    <message>
        <source>BalancedFirst</source>
        <translation>Equilibrado</translation>
    </message>
    <message>
        <source>Beauty</source>
        <translation>Beleza</translation>
    </message>
    <message>
        <source>By continuing you accept the</source>
        <translation>Ao continuar, aceita os</translation>
    </message>
    <message>
        <source>CameraDisconnectedText</source>
        <translation>A câmara está desligada. Volte a ligá-la ou reconecte-a para ver a imagem.</translation>
    </message>
    <message>
        <source>CameraOccupiedText</source>
        <translation>A câmara está a ser utilizada por outra aplicação.</translation>
    </message>
    <message>
        <source>CameraUpgradingText</source>
        <translation>O firmware da câmara está a ser atualizado; a imagem regressa quando a atualização terminar.</translation>
    </message>
    <message>
        <source>Change e-mail address</source>
        <translation>Alterar endereço de e-mail</translation>
    </message>
    <message>
        <source>Change mobile number</source>
        <translation>Alterar número de telemóvel</translation>
    </message>
    <message>
        <source>Change password</source>
        <translation>Alterar palavra-passe</translation>
    </message>
    <message>
        <source>Choose an avatar</source>
        <translation>Escolher um avatar</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuar</translation>
    </message>
    <message>
        <source>Continue with Apple</source>
        <translation>Continuar com a Apple</translation>
    </message>
    <message>
        <source>Continue with Google</source>
        <translation>Continuar com a Google</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Create account</source>
        <translation>Criar conta</translation>
    </message>
    <message>
        <source>Create an account</source>
        <translation>Criar uma conta</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Personalizado</translation>
    </message>
    <message>
        <source>CustomThemePlaceholder</source>
        <translation>Tema numa linha</translation>
    </message>
    <message>
        <source>CustomizedText</source>
        <translation>Personalizado</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>DeviceModel</source>
        <translation>Modelo</translation>
    </message>
    <message>
        <source>DeviceZoomNear</source>
        <translation>Perto</translation>
    </message>
    <message>
        <source>DeviceZoomUnavailable</source>
        <translation>O zoom do dispositivo não está disponível na resolução atual</translation>
    </message>
    <message>
        <source>DeviceZoomWide</source>
        <translation>Amplo</translation>
    </message>
    <message>
        <source>E-mail address</source>
        <translation>Endereço de e-mail</translation>
    </message>
    <message>
        <source>E-mail address: </source>
        <translation>Endereço de e-mail: </translation>
    </message>
    <message>
        <source>E-mail code</source>
        <translation>Código por e-mail</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>Enter a valid e-mail address.</source>
        <translation>Introduza um endereço de e-mail válido.</translation>
    </message>
    <message>
        <source>Enter a valid mobile number.</source>
        <translation>Introduza um número de telemóvel válido.</translation>
    </message>
    <message>
        <source>Enter the same password twice, at most 40 characters.</source>
        <translation>Introduza a mesma palavra-passe duas vezes, no máximo 40 carateres.</translation>
    </message>
    <message>
        <source>Enter your password.</source>
        <translation>Introduza a sua palavra-passe.</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <source>ExtraDescription</source>
        <translation>Mais alguma coisa (opcional)</translation>
    </message>
    <message>
        <source>Face</source>
        <translation>Rosto</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>Feminino</translation>
    </message>
    <message>
        <source>FirewallWarningText</source>
        <translation>A firewall bloqueia a ligação à câmara Wi-Fi. Permita o VANTREL STUDIO nas definições da firewall.</translation>
    </message>
    <message>
        <source>FirewallWarningTitle</source>
        <translation>Acesso à rede bloqueado</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>Esqueceu-se da palavra-passe?</translation>
    </message>
    <message>
        <source>FoundNetCameraAddFailed</source>
        <translation>Não foi possível ligar a:</translation>
    </message>
    <message>
        <source>FoundNetCameras</source>
        <translation>Câmaras nesta rede</translation>
    </message>
    <message>
        <source>Generate</source>
        <translation>Gerar</translation>
    </message>
    <message>
        <source>GeneratingScript</source>
        <translation>A escrever o seu guião…</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Entrada</translation>
    </message>
    <message>
        <source>Inspiration</source>
        <translation>Inspiração</translation>
    </message>
    <message>
        <source>KeyAiFollow</source>
        <translation>Ativar/desativar seguimento AI</translation>
    </message>
    <message>
        <source>KeyCenter</source>
        <translation>Centrar</translation>
    </message>
    <message>
        <source>KeyDown</source>
        <translation>Rodar para baixo</translation>
    </message>
    <message>
        <source>KeyLarge</source>
        <translation>Aproximar</translation>
    </message>
    <message>
        <source>KeyLeft</source>
        <translation>Rodar para a esquerda</translation>
    </message>
    <message>
        <source>KeyPresetPos</source>
        <translation>Ir para predefinição</translation>
    </message>
    <message>
        <source>KeyReduce</source>
        <translation>Afastar</translation>
    </message>
    <message>
        <source>KeyRight</source>
        <translation>Rodar para a direita</translation>
    </message>
    <message>
        <source>KeySwitchDevice</source>
        <translation>Mudar para a câmara</translation>
    </message>
    <message>
        <source>KeyUp</source>
        <translation>Rodar para cima</translation>
    </message>
    <message>
        <source>LandscapeModeText</source>
        <translation>A proporção inicial é 16:9; pode ser alterada nas definições globais.</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Direto</translation>
    </message>
    <message>
        <source>LiveErrorText</source>
        <translation>A transmissão em direto falhou. Verifique a rede ou a configuração da transmissão.</translation>
    </message>
    <message>
        <source>LiveMode</source>
        <translation>Modo direto</translation>
    </message>
    <message>
        <source>LiveText</source>
        <translation>Direto</translation>
    </message>
    <message>
        <source>LowLatencyFirst</source>
        <translation>Baixa latência</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>Masculino</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>Me</source>
        <translation>Eu</translation>
    </message>
    <message>
        <source>Min1</source>
        <translation>1 min</translation>
    </message>
    <message>
        <source>Min10s</source>
        <translation>10 s</translation>
    </message>
    <message>
        <source>Mobile number</source>
        <translation>Número de telemóvel</translation>
    </message>
    <message>
        <source>Mobile number: </source>
        <translation>Número de telemóvel: </translation>
    </message>
    <message>
        <source>MonitorUnavailable</source>
        <translation>Não é possível reproduzir a monitorização neste altifalante.</translation>
    </message>
    <message>
        <source>Monitoring</source>
        <translation>Monitorização</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Mais</translation>
    </message>
    <message>
        <source>BringForward</source>
        <translation>Avançar</translation>
    </message>
    <message>
        <source>SendBackward</source>
        <translation>Recuar</translation>
    </message>
    <message>
        <source>BringToFront</source>
        <translation>Trazer para a frente</translation>
    </message>
    <message>
        <source>SendToBack</source>
        <translation>Enviar para trás</translation>
    </message>
    <message>
        <source>MultiView</source>
        <translation>Vista múltipla</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Silenciar</translation>
    </message>
    <message>
        <source>MuteMode</source>
        <translation>Áudio desligado</translation>
    </message>
    <message>
        <source>NetDeviceConflictTips</source>
        <translation>Outro dispositivo em %2 respondeu como a câmara «%1», que está ligada em %3. Não foi ligado.</translation>
    </message>
    <message>
        <source>NetDeviceConflictUntrustedTips</source>
        <translation>Outro dispositivo em %2 respondeu como a câmara «%1», que está ligada em %3. Não foi ligado. Para que apenas a sua câmara se possa ligar como «%1», remova a câmara e adicione-a novamente.</translation>
    </message>
    <message>
        <source>NetDeviceImpostorTips</source>
        <translation>O dispositivo em %2 (%3) respondeu como a câmara guardada «%1», mas não é essa câmara. Não foi ligado.</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Nunca</translation>
    </message>
    <message>
        <source>New e-mail address</source>
        <translation>Novo endereço de e-mail</translation>
    </message>
    <message>
        <source>New mobile number</source>
        <translation>Novo número de telemóvel</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>Nova palavra-passe</translation>
    </message>
    <message>
        <source>New password again</source>
        <translation>Repetir nova palavra-passe</translation>
    </message>
    <message>
        <source>Nickname</source>
        <translation>Alcunha</translation>
    </message>
    <message>
        <source>NoFoundNetCameraTips</source>
        <translation>Ainda não responde nesta rede nenhuma câmara que não tenha sido adicionada.</translation>
    </message>
    <message>
        <source>NoRemind</source>
        <translation>Não voltar a lembrar</translation>
    </message>
    <message>
        <source>NoWirelessCandidateTips</source>
        <translation>Ligue a câmara Wi-Fi por USB: aparecerá aqui para lhe atribuir uma rede.</translation>
    </message>
    <message>
        <source>NoiseReductionMode</source>
        <translation>Redução de ruído</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Nenhum</translation>
    </message>
    <message>
        <source>Not specified</source>
        <translation>Não especificado</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>Desligado</translation>
    </message>
    <message>
        <source>Origin</source>
        <translation>Som original</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Saída</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Palavra-passe</translation>
    </message>
    <message>
        <source>Password (at most 40 characters)</source>
        <translation>Palavra-passe (máx. 40 carateres)</translation>
    </message>
    <message>
        <source>Password again</source>
        <translation>Repetir palavra-passe</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Número de telefone</translation>
    </message>
    <message>
        <source>PickupMode</source>
        <translation>Áudio ligado</translation>
    </message>
    <message>
        <source>PickupWithVideoMode</source>
        <translation>Seguir o vídeo</translation>
    </message>
    <message>
        <source>PortraitTracking</source>
        <translation>Seguimento de pessoas</translation>
    </message>
    <message>
        <source>PresetPosAdd</source>
        <translation>Adicionar</translation>
    </message>
    <message>
        <source>PresetPosCount</source>
        <translation>Predefinições %1 de %2</translation>
    </message>
    <message>
        <source>PresetPosDeleteTips</source>
        <translation>Eliminar a predefinição %1?</translation>
    </message>
    <message>
        <source>PresetPosEmptyTips</source>
        <translation>Ainda sem predefinições: aponte a câmara e adicione uma.</translation>
    </message>
    <message>
        <source>PreviewOpenFailedText</source>
        <translation>Não foi possível abrir a imagem da câmara.</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>Privacidade</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Política de Privacidade</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Perfil</translation>
    </message>
    <message>
        <source>PurchaseChannel</source>
        <translation>Local de compra</translation>
    </message>
    <message>
        <source>RecordButtonText</source>
        <translation>Gravar</translation>
    </message>
    <message>
        <source>RecordFpsLimit</source>
        <translation>A gravação suporta até 4K30FPS</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Atualizar</translation>
    </message>
    <message>
        <source>Refreshing</source>
        <translation>A atualizar…</translation>
    </message>
    <message>
        <source>Regenerate</source>
        <translation>Gerar novamente</translation>
    </message>
    <message>
        <source>Resend (%1 s)</source>
        <translation>Reenviar (%1 s)</translation>
    </message>
    <message>
        <source>Reset password</source>
        <translation>Repor palavra-passe</translation>
    </message>
    <message>
        <source>RestartPC</source>
        <translation>Reiniciar</translation>
    </message>
    <message>
        <source>RestartPCContext</source>
        <translation>Reinicie a aplicação para utilizar a câmara virtual.</translation>
    </message>
    <message>
        <source>RtmpName</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>RtmpUrl</source>
        <translation>URL do servidor</translation>
    </message>
    <message>
        <source>SMS code</source>
        <translation>Código SMS</translation>
    </message>
    <message>
        <source>Screenshot</source>
        <translation>Captura de ecrã</translation>
    </message>
    <message>
        <source>SearchNetCameras</source>
        <translation>Procurar novamente</translation>
    </message>
    <message>
        <source>Send code</source>
        <translation>Enviar código</translation>
    </message>
    <message>
        <source>SerialNumber</source>
        <translation>Número de série</translation>
    </message>
    <message>
        <source>ShowWifiSignalInfo</source>
        <translation>Mostrar sinal Wi-Fi</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Iniciar sessão</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Terminar sessão</translation>
    </message>
    <message>
        <source>Sign out of this account on this computer?</source>
        <translation>Terminar sessão desta conta neste computador?</translation>
    </message>
    <message>
        <source>Signed in with Apple</source>
        <translation>Sessão iniciada com a Apple</translation>
    </message>
    <message>
        <source>Signed in with Google</source>
        <translation>Sessão iniciada com a Google</translation>
    </message>
    <message>
        <source>SingleView</source>
        <translation>Vista única</translation>
    </message>
    <message>
        <source>StabilityFirst</source>
        <translation>Estabilidade</translation>
    </message>
    <message>
        <source>StartSdRecording</source>
        <translation>Gravar (cartão SD)</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Parar</translation>
    </message>
    <message>
        <source>StopRecord</source>
        <translation>Parar</translation>
    </message>
    <message>
        <source>StopVirCameraText</source>
        <translation>Tem a certeza de que pretende deixar de usar esta câmara como câmara virtual?</translation>
    </message>
    <message>
        <source>StreamKey</source>
        <translation>Chave de transmissão</translation>
    </message>
    <message>
        <source>Terms of Service</source>
        <translation>Termos de Serviço</translation>
    </message>
    <message>
        <source>The code has at least 4 characters.</source>
        <translation>O código tem pelo menos 4 carateres.</translation>
    </message>
    <message>
        <source>Tracking</source>
        <translation>Seguimento</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>Reativar som</translation>
    </message>
    <message>
        <source>UpgradeMode</source>
        <translation>Modo de atualização</translation>
    </message>
    <message>
        <source>UpgradeModeTips</source>
        <translation>Esta câmara está em modo de atualização: aguarda um novo firmware e não oferece mais nada até a atualização terminar.</translation>
    </message>
    <message>
        <source>Verification code</source>
        <translation>Código de verificação</translation>
    </message>
    <message>
        <source>VirtualCamera</source>
        <translation>Câmara virtual</translation>
    </message>
    <message>
        <source>VirtualCameraGuide</source>
        <translation>Permita a extensão de câmara de %1 (%2).</translation>
    </message>
    <message>
        <source>WaitToAuthorize</source>
        <translation>A aguardar autorização de %1...</translation>
    </message>
    <message>
        <source>and the</source>
        <translation>e a</translation>
    </message>
    <message>
        <source>RemoteControlConnected</source>
        <translation>Está ligado um comando.</translation>
    </message>
    <message>
        <source>RemoteControlNotConnectedTip</source>
        <translation>Nenhum comando ligado. Ligue o respetivo recetor USB a este computador.</translation>
    </message>
    <message>
        <source>PerfLevelGood</source>
        <translation>Bom</translation>
    </message>
    <message>
        <source>PerfLevelMid</source>
        <translation>Limitado</translation>
    </message>
    <message>
        <source>PerfLevelBad</source>
        <translation>Fraco</translation>
    </message>
    <message>
        <source>PreviewConnectingText</source>
        <translation>A ligar…</translation>
    </message>
    <message>
        <source>PreviewUpgradeModeText</source>
        <translation>Esta câmara está em modo de atualização e não mostra imagem até o firmware ser instalado. Abra Dispositivos para a atualizar.</translation>
    </message>
    <message>
        <source>WirelessKeyRefusedTips</source>
        <translation>A rede “%1” recusou a palavra-passe. Verifique a palavra-passe (carateres e maiúsculas como no router) e tente novamente; ou cancele e use a câmara por USB.</translation>
    </message>
    <message>
        <source>WirelessNeverJoinedTips</source>
        <translation>A câmara aceitou a palavra-passe mas não se ligou a “%1” a tempo. Aproxime a câmara do router e verifique se a rede está ligada; depois tente novamente, ou cancele e use a câmara por USB.</translation>
    </message>
    <message>
        <source>LiveReconnectingText</source>
        <translation>Ligação perdida. A religar (tentativa %1 de %2)…</translation>
    </message>
    <message>
        <source>LiveReconnectFailedText</source>
        <translation>A transmissão parou: não foi possível voltar a ligar. Verifique a rede e o servidor e inicie-a novamente.</translation>
    </message>
    <message>
        <source>PreviewNoVideoText</source>
        <translation>%1 está ligada mas não fornece vídeo. Volte a ligá-la; se continuar sem imagem, verifique se nenhum outro programa a está a usar.</translation>
    </message>
</context>
</TS>
