<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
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
        <translation>Voltear</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>Espejo</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Grabar</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Ajustes</translation>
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
        <translation>¿Cambiar a horizontal antes de emitir?</translation>
    </message>
    <message>
        <source>TooltipMiniLayout</source>
        <translation>Diseño compacto</translation>
    </message>
    <message>
        <source>TooltipOpenPreviewWindow</source>
        <translation>Abrir ventana de vista previa independiente</translation>
    </message>
    <message>
        <source>TooltipExitPreviewWindow</source>
        <translation>Cerrar ventana de vista previa independiente</translation>
    </message>
    <message>
        <source>TooltipGlobalSettings</source>
        <translation>Configuración global</translation>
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
        <translation>Nombre del dispositivo</translation>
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
        <translation>Actualizar</translation>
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
        <translation>Mando a distancia</translation>
    </message>
    <message>
        <source>NoDeviceTips</source>
        <translation>Aún no hay cámaras. Conecta una cámara por USB o añade una cámara Wi-Fi.</translation>
    </message>
    <message>
        <source>SwitchConnection</source>
        <translation>Cambiar entre USB y Wi-Fi</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Reconectar</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Desconectar</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Quitar</translation>
    </message>
    <message>
        <source>CopySuccess</source>
        <translation>Copiado</translation>
    </message>
    <message>
        <source>ConnectionStatus</source>
        <translation>Conexión</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Sin conexión</translation>
    </message>
    <message>
        <source>WirelessConnected</source>
        <translation>Conectada por Wi-Fi</translation>
    </message>
    <message>
        <source>UsbConnected</source>
        <translation>USB conectado</translation>
    </message>
    <message>
        <source>UsbConnectedTips</source>
        <translation>La cámara ahora también está conectada por USB. ¿Usar la conexión USB?</translation>
    </message>
    <message>
        <source>UseUsb</source>
        <translation>Usar USB</translation>
    </message>
    <message>
        <source>KeepWireless</source>
        <translation>Mantener Wi-Fi</translation>
    </message>
    <message>
        <source>UsbNotConnectedTips</source>
        <translation>Conecta la cámara con un cable USB y vuelve a cambiar.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>ConnectWirelessDevice</source>
        <translation>Conectar una cámara inalámbrica</translation>
    </message>
    <message>
        <source>ConnectWirelessDeviceTips</source>
        <translation>Esta cámara puede funcionar por Wi-Fi. Configura su conexión Wi-Fi para usarla sin cable.</translation>
    </message>
    <message>
        <source>ResetFailed</source>
        <translation>Error al restablecer</translation>
    </message>
    <message>
        <source>ResetSuccess</source>
        <translation>Ajustes de fábrica restablecidos</translation>
    </message>
    <message>
        <source>ResetRestartTips</source>
        <translation>La cámara se reiniciará ahora.</translation>
    </message>
    <message>
        <source>KeyMapping</source>
        <translation>Asignación de teclas</translation>
    </message>
    <message>
        <source>KeyMappingTips</source>
        <translation>Pulsa una tecla del mando para ver qué hace.</translation>
    </message>
    <message>
        <source>RemoteControlSetting</source>
        <translation>Ajustes del mando</translation>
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
        <translation>Avanzado</translation>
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
        <translation>Exposición</translation>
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
        <translation>Brillo</translation>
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
        <translation>Antiparpadeo</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>HdmiOutput</source>
        <translation>Salida HDMI</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Conectada</translation>
    </message>
    <message>
        <source>NotConnected</source>
        <translation>No conectada</translation>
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
        <translation>Bloqueo de exposición</translation>
    </message>
    <message>
        <source>WhiteBalanceLock</source>
        <translation>Bloqueo del balance de blancos</translation>
    </message>
    <message>
        <source>FocusLock</source>
        <translation>Bloqueo de enfoque</translation>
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
        <translation>Relación de aspecto</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Grabación</translation>
    </message>
    <message>
        <source>LiveStreaming</source>
        <translation>Emisión en directo</translation>
    </message>
    <message>
        <source>Hotkey</source>
        <translation>Atajos</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Comentarios</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Pantalla</translation>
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
        <translation>Duración del segmento</translation>
    </message>
    <message>
        <source>RecordQuality</source>
        <translation>Calidad de grabación</translation>
    </message>
    <message>
        <source>ChangeFolder</source>
        <translation>Cambiar carpeta</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Resolución</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>Tasa de bits</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>Cargando…</translation>
    </message>
    <message>
        <source>EnableHotkeys</source>
        <translation>Atajos de teclado</translation>
    </message>
    <message>
        <source>EnableGlobalHotkeys</source>
        <translation>Atajos en otras aplicaciones</translation>
    </message>
    <message>
        <source>DownloadLog</source>
        <translation>Descargar registros</translation>
    </message>
    <message>
        <source>OpenLogFolder</source>
        <translation>Abrir carpeta de registros</translation>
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
        <translation>Descargar la app complementaria</translation>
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
        <translation>Sin pérdidas</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Alta</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>Media</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Baja</translation>
    </message>
    <message>
        <source>NewVersionFound</source>
        <translation>Nueva versión</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Más tarde</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>Instalar</translation>
    </message>
    <message>
        <source>FeedbackDescription</source>
        <translation>Describe el problema</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Correo</translation>
    </message>
    <message>
        <source>SendDeviceDetails</source>
        <translation>Enviar datos del dispositivo</translation>
    </message>
    <message>
        <source>SendLogs</source>
        <translation>Enviar registros</translation>
    </message>
    <message>
        <source>SendCrashLogs</source>
        <translation>Enviar informes de fallos</translation>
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
        <translation>No se pudieron enviar los comentarios</translation>
    </message>
    <message>
        <source>PleaseCheckNetwork</source>
        <translation>Sin red</translation>
    </message>
    <message>
        <source>AudioMode</source>
        <translation>Modo de audio</translation>
    </message>
    <message>
        <source>AutoPowerOff</source>
        <translation>Apagado automático</translation>
    </message>
    <message>
        <source>AutoPrivacy</source>
        <translation>Privacidad automática</translation>
    </message>
    <message>
        <source>DeviceMode</source>
        <translation>Modo del dispositivo</translation>
    </message>
    <message>
        <source>EffectsRestore</source>
        <translation>Restablecer efectos</translation>
    </message>
    <message>
        <source>FactoryReset</source>
        <translation>Restablecer de fábrica</translation>
    </message>
    <message>
        <source>FactoryResetTips</source>
        <translation>¿Restablecer la cámara a los ajustes de fábrica? Se perderán sus ajustes actuales.</translation>
    </message>
    <message>
        <source>IKnow</source>
        <translation>Entendido</translation>
    </message>
    <message>
        <source>LowLight</source>
        <translation>Mejora con poca luz</translation>
    </message>
    <message>
        <source>NetworkPerfLagTip</source>
        <translation>La conexión de red es débil; el seguimiento puede ir con retraso.</translation>
    </message>
    <message>
        <source>PalmGesture</source>
        <translation>Gesto de palma</translation>
    </message>
    <message>
        <source>Stabilization</source>
        <translation>Estabilización</translation>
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
        <translation>Velocidad de seguimiento</translation>
    </message>
    <message>
        <source>RollAxis</source>
        <translation>Alabeo</translation>
    </message>
    <message>
        <source>ExitProtect</source>
        <translation>Protección al salir</translation>
    </message>
    <message>
        <source>AutoRotate</source>
        <translation>Giro automático</translation>
    </message>
    <message>
        <source>CameraDirection</source>
        <translation>Orientación del vídeo</translation>
    </message>
    <message>
        <source>UnionRemote</source>
        <translation>Emparejar mando</translation>
    </message>
    <message>
        <source>PresetPos</source>
        <translation>Preajustes</translation>
    </message>
    <message>
        <source>PowerOnPos</source>
        <translation>Posición al encender</translation>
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
        <translation>Borrar</translation>
    </message>
    <message>
        <source>Meter</source>
        <translation>Medición</translation>
    </message>
    <message>
        <source>FocusMode</source>
        <translation>Modo de enfoque</translation>
    </message>
    <message>
        <source>WbFineTune</source>
        <translation>Ajuste fino del balance de blancos</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Promedio</translation>
    </message>
    <message>
        <source>Central</source>
        <translation>Centro</translation>
    </message>
    <message>
        <source>Spot</source>
        <translation>Puntual</translation>
    </message>
    <message>
        <source>FaceFocus</source>
        <translation>Cara</translation>
    </message>
    <message>
        <source>CustomFocus</source>
        <translation>Área seleccionada</translation>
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
        <translation>Color del indicador</translation>
    </message>
    <message>
        <source>TurnOffLedTips</source>
        <translation>¿Apagar la luz de estado?</translation>
    </message>
    <message>
        <source>ElectricEnoughContent</source>
        <translation>Si la alimentación USB es insuficiente, se reducirá el brillo de la luz</translation>
    </message>
    <message>
        <source>FillLight</source>
        <translation>Luz de relleno</translation>
    </message>
    <message>
        <source>LightMode</source>
        <translation>Modo de luz</translation>
    </message>
    <message>
        <source>AmbientLight</source>
        <translation>Luz ambiental</translation>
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
        <translation>Colores favoritos</translation>
    </message>
    <message>
        <source>Breathing</source>
        <translation>Respiración</translation>
    </message>
    <message>
        <source>PowerOnEffect</source>
        <translation>Efecto de luz al encender</translation>
    </message>
    <message>
        <source>FillLightFavoriteExistTips</source>
        <translation>Este color ya está en favoritos</translation>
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
        <translation>Rojo</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Amarillo</translation>
    </message>
    <message>
        <source>PowerOnWhenUsbConnect</source>
        <translation>Encender al conectar por USB</translation>
    </message>
    <message>
        <source>ResetName</source>
        <translation>Restablecer nombre</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>SingleClickSetOfPower</source>
        <translation>Pulsación única del botón de encendido</translation>
    </message>
    <message>
        <source>TrackEverythingFrameSizeFailedTips</source>
        <translation>El área seleccionada es demasiado pequeña o demasiado grande para el seguimiento.</translation>
    </message>
    <message>
        <source>TrackEverythingGuideTips</source>
        <translation>Dibuja un recuadro alrededor de lo que quieres que siga la cámara.</translation>
    </message>
    <message>
        <source>TrackEverythingLostExitTips</source>
        <translation>El objetivo se ha perdido durante demasiado tiempo; el seguimiento ha terminado.</translation>
    </message>
    <message>
        <source>TrackEverythingSelectTargetFailedTips</source>
        <translation>No se pudo seleccionar ese objetivo. Inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>TrackEverythingTargetLostTips</source>
        <translation>Objetivo perdido, buscando…</translation>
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
        <translation>Mantén pulsado para comparar con el original</translation>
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
        <translation>Etalonaje</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAll</source>
        <translation>Restablecer todo</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAllConfirm</source>
        <translation>¿Restablecer todos los colores a sus valores predeterminados?</translation>
    </message>
    <message>
        <source>ColorGradingReset</source>
        <translation>Restablecer</translation>
    </message>
    <message>
        <source>ColorGradingFilter</source>
        <translation>Filtro</translation>
    </message>
    <message>
        <source>ColorGradingStrength</source>
        <translation>Intensidad</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>HoldToCompare</source>
        <translation>Mantener para comparar</translation>
    </message>
    <message>
        <source>ColorPick</source>
        <translation>Elegir un color</translation>
    </message>
    <message>
        <source>FirmwareUpgradeBatteryLow</source>
        <translation>El dispositivo solo se puede actualizar con la batería por encima del 50%. Cárgalo primero.</translation>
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
        <translation>Sin tarjeta SD</translation>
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
        <translation>Sin límite</translation>
    </message>
    <message>
        <source>FPS</source>
        <translation>FPS</translation>
    </message>
    <message>
        <source>BuildInMic</source>
        <translation>Micrófono integrado</translation>
    </message>
    <message>
        <source>ExternalMic</source>
        <translation>Micrófono externo</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Micrófono</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>Ganancia</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volumen</translation>
    </message>
    <message>
        <source>AutoGain</source>
        <translation>Ganancia automática</translation>
    </message>
    <message>
        <source>SdRecording</source>
        <translation>Grabación en tarjeta SD</translation>
    </message>
    <message>
        <source>FrameRate</source>
        <translation>Velocidad de fotogramas</translation>
    </message>
    <message>
        <source>MaxFileLength</source>
        <translation>Duración máxima del archivo</translation>
    </message>
    <message>
        <source>StartRecording</source>
        <translation>Iniciar grabación</translation>
    </message>
    <message>
        <source>SdRecordNotAvailable</source>
        <translation>No se puede grabar en SD con el formato de vista previa actual.</translation>
    </message>
    <message>
        <source>SdCard</source>
        <translation>Tarjeta SD</translation>
    </message>
    <message>
        <source>FirmwareUpgrade</source>
        <translation>Actualización de firmware</translation>
    </message>
    <message>
        <source>Upgrading</source>
        <translation>Actualizando</translation>
    </message>
    <message>
        <source>UpgradeSuccess</source>
        <translation>Actualización correcta</translation>
    </message>
    <message>
        <source>UpgradeFailed</source>
        <translation>Error de actualización</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNoPackage</source>
        <translation>No se encontró ningún paquete de firmware para esta cámara. Compruebe la conexión de red y vuelva a intentarlo.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeDisconnected</source>
        <translation>La cámara se desconectó. Vuelva a conectarla e inicie de nuevo la actualización.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeFlasherFailed</source>
        <translation>La cámara no aceptó el firmware. Manténgala conectada e inicie de nuevo la actualización.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNotFirmware</source>
        <translation>Este archivo no es firmware para esta cámara; no se ha escrito nada. Elija el archivo de firmware de este modelo (o descárguelo de nuevo) e inicie otra vez la actualización.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeTimedOut</source>
        <translation>Tiempo de espera agotado: la cámara dejó de responder. Desconéctela, vuelva a conectarla e inicie de nuevo la actualización.</translation>
    </message>
    <message>
        <source>UpgradeTips</source>
        <translation>Mantén la cámara conectada hasta que termine la actualización.</translation>
    </message>
    <message>
        <source>OfflineUpgradeFile</source>
        <translation>Actualizar desde un archivo</translation>
    </message>
    <message>
        <source>OfflineUpgradeFolder</source>
        <translation>Actualizar desde una carpeta de paquetes</translation>
    </message>
    <message>
        <source>ContinueUpgrade</source>
        <translation>Actualizar igualmente</translation>
    </message>
    <message>
        <source>FirmwareUnsupportedTips</source>
        <translation>Este firmware es para un modelo que este programa no admite (PID %1).</translation>
    </message>
    <message>
        <source>FirmwareModelChangeTips</source>
        <translation>Este firmware es para otro modelo (PID %1) distinto de esta cámara.</translation>
    </message>
    <message>
        <source>FirmwareWeakEvidenceTips</source>
        <translation>El contenido del archivo no confirma a qué dispositivo va destinado.</translation>
    </message>
    <message>
        <source>ChooseNetwork</source>
        <translation>Elige una red</translation>
    </message>
    <message>
        <source>EnterPassword</source>
        <translation>Contraseña de</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Conectar</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Conectando</translation>
    </message>
    <message>
        <source>Disconnecting</source>
        <translation>Desconectando</translation>
    </message>
    <message>
        <source>WirelessConnectFailed</source>
        <translation>La cámara no pudo unirse a la red</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation>cifrada</translation>
    </message>
    <message>
        <source>UseNetwork</source>
        <translation>Usar red</translation>
    </message>
    <message>
        <source>WirelessReconnectFailedTip</source>
        <translation>La cámara no pudo volver a conectarse a la red.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Cuenta</translation>
    </message>
    <message>
        <source>AddFoundNetCamera</source>
        <translation>Añadir</translation>
    </message>
    <message>
        <source>AddPicture</source>
        <translation>Añadir imagen</translation>
    </message>
    <message>
        <source>AddPlatform</source>
        <translation>Añadir una plataforma</translation>
    </message>
    <message>
        <source>AddWirelessDevice</source>
        <translation>Añadir cámara Wi-Fi</translation>
    </message>
    <message>
        <source>AllMute</source>
        <translation>Silenciar todo</translation>
    </message>
    <message>
        <source>Already have an account? Sign in</source>
        <translation>¿Ya tienes una cuenta? Inicia sesión</translation>
    </message>
    <message>
        <source>AreaClip</source>
        <translation>Recorte de área</translation>
    </message>
    <message>
        <source>AreaClipConvexTip</source>
        <translation>Dibuja un área convexa: todas las esquinas deben girar en el mismo sentido.</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>BalancedFirst</source>
        <translation>Equilibrado</translation>
    </message>
    <message>
        <source>Beauty</source>
        <translation>Belleza</translation>
    </message>
    <message>
        <source>By continuing you accept the</source>
        <translation>Al continuar, aceptas los</translation>
    </message>
    <message>
        <source>CameraDisconnectedText</source>
        <translation>La cámara está desconectada. Vuelve a enchufarla o reconéctala para ver su imagen.</translation>
    </message>
    <message>
        <source>CameraOccupiedText</source>
        <translation>Otra aplicación está usando la cámara.</translation>
    </message>
    <message>
        <source>CameraUpgradingText</source>
        <translation>Se está actualizando el firmware de la cámara; la imagen volverá cuando termine la actualización.</translation>
    </message>
    <message>
        <source>Change e-mail address</source>
        <translation>Cambiar correo electrónico</translation>
    </message>
    <message>
        <source>Change mobile number</source>
        <translation>Cambiar número de móvil</translation>
    </message>
    <message>
        <source>Change password</source>
        <translation>Cambiar contraseña</translation>
    </message>
    <message>
        <source>Choose an avatar</source>
        <translation>Elige un avatar</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continuar</translation>
    </message>
    <message>
        <source>Continue with Apple</source>
        <translation>Continuar con Apple</translation>
    </message>
    <message>
        <source>Continue with Google</source>
        <translation>Continuar con Google</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Create account</source>
        <translation>Crear cuenta</translation>
    </message>
    <message>
        <source>Create an account</source>
        <translation>Crear una cuenta</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Personalizado</translation>
    </message>
    <message>
        <source>CustomThemePlaceholder</source>
        <translation>Tema en una línea</translation>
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
        <translation>Cerca</translation>
    </message>
    <message>
        <source>DeviceZoomUnavailable</source>
        <translation>El zoom del dispositivo no está disponible con la resolución actual</translation>
    </message>
    <message>
        <source>DeviceZoomWide</source>
        <translation>Amplio</translation>
    </message>
    <message>
        <source>E-mail address</source>
        <translation>Correo electrónico</translation>
    </message>
    <message>
        <source>E-mail address: </source>
        <translation>Correo electrónico: </translation>
    </message>
    <message>
        <source>E-mail code</source>
        <translation>Código por correo</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>Enter a valid e-mail address.</source>
        <translation>Introduce un correo electrónico válido.</translation>
    </message>
    <message>
        <source>Enter a valid mobile number.</source>
        <translation>Introduce un número de móvil válido.</translation>
    </message>
    <message>
        <source>Enter the same password twice, at most 40 characters.</source>
        <translation>Introduce la misma contraseña dos veces, 40 caracteres como máximo.</translation>
    </message>
    <message>
        <source>Enter your password.</source>
        <translation>Introduce tu contraseña.</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <source>ExtraDescription</source>
        <translation>Algo más (opcional)</translation>
    </message>
    <message>
        <source>Face</source>
        <translation>Cara</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>Mujer</translation>
    </message>
    <message>
        <source>FirewallWarningText</source>
        <translation>El cortafuegos bloquea la conexión con la cámara Wi-Fi. Permite VANTREL STUDIO en los ajustes del cortafuegos.</translation>
    </message>
    <message>
        <source>FirewallWarningTitle</source>
        <translation>Acceso a la red bloqueado</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>¿Has olvidado la contraseña?</translation>
    </message>
    <message>
        <source>FoundNetCameraAddFailed</source>
        <translation>No se pudo conectar con:</translation>
    </message>
    <message>
        <source>FoundNetCameras</source>
        <translation>Cámaras en esta red</translation>
    </message>
    <message>
        <source>Generate</source>
        <translation>Generar</translation>
    </message>
    <message>
        <source>GeneratingScript</source>
        <translation>Escribiendo tu guion…</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Entrada</translation>
    </message>
    <message>
        <source>Inspiration</source>
        <translation>Inspiración</translation>
    </message>
    <message>
        <source>KeyAiFollow</source>
        <translation>Activar/desactivar seguimiento AI</translation>
    </message>
    <message>
        <source>KeyCenter</source>
        <translation>Centrar</translation>
    </message>
    <message>
        <source>KeyDown</source>
        <translation>Girar hacia abajo</translation>
    </message>
    <message>
        <source>KeyLarge</source>
        <translation>Acercar</translation>
    </message>
    <message>
        <source>KeyLeft</source>
        <translation>Girar a la izquierda</translation>
    </message>
    <message>
        <source>KeyPresetPos</source>
        <translation>Ir a un preajuste</translation>
    </message>
    <message>
        <source>KeyReduce</source>
        <translation>Alejar</translation>
    </message>
    <message>
        <source>KeyRight</source>
        <translation>Girar a la derecha</translation>
    </message>
    <message>
        <source>KeySwitchDevice</source>
        <translation>Cambiar a la cámara</translation>
    </message>
    <message>
        <source>KeyUp</source>
        <translation>Girar hacia arriba</translation>
    </message>
    <message>
        <source>LandscapeModeText</source>
        <translation>La relación de aspecto inicial es 16:9; se puede cambiar en la configuración global.</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Directo</translation>
    </message>
    <message>
        <source>LiveErrorText</source>
        <translation>Error en el directo. Comprueba la red o la configuración del directo.</translation>
    </message>
    <message>
        <source>LiveMode</source>
        <translation>Modo directo</translation>
    </message>
    <message>
        <source>LiveText</source>
        <translation>Directo</translation>
    </message>
    <message>
        <source>LowLatencyFirst</source>
        <translation>Baja latencia</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>Hombre</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>Me</source>
        <translation>Yo</translation>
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
        <translation>Número de móvil</translation>
    </message>
    <message>
        <source>Mobile number: </source>
        <translation>Número de móvil: </translation>
    </message>
    <message>
        <source>MonitorUnavailable</source>
        <translation>La monitorización no se puede reproducir en este altavoz.</translation>
    </message>
    <message>
        <source>Monitoring</source>
        <translation>Monitorización</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Más</translation>
    </message>
    <message>
        <source>BringForward</source>
        <translation>Traer adelante</translation>
    </message>
    <message>
        <source>SendBackward</source>
        <translation>Enviar atrás</translation>
    </message>
    <message>
        <source>BringToFront</source>
        <translation>Traer al frente</translation>
    </message>
    <message>
        <source>SendToBack</source>
        <translation>Enviar al fondo</translation>
    </message>
    <message>
        <source>MultiView</source>
        <translation>Vista múltiple</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Silenciar</translation>
    </message>
    <message>
        <source>MuteMode</source>
        <translation>Audio desactivado</translation>
    </message>
    <message>
        <source>NetDeviceConflictTips</source>
        <translation>Otro dispositivo en %2 respondió como la cámara «%1», que está conectada en %3. No se ha conectado.</translation>
    </message>
    <message>
        <source>NetDeviceConflictUntrustedTips</source>
        <translation>Otro dispositivo en %2 respondió como la cámara «%1», que está conectada en %3. No se ha conectado. Para que solo su propia cámara pueda conectarse como «%1», elimine la cámara y vuelva a añadirla.</translation>
    </message>
    <message>
        <source>NetDeviceImpostorTips</source>
        <translation>El dispositivo en %2 (%3) respondió como la cámara guardada «%1», pero no es esa cámara. No se ha conectado.</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Nunca</translation>
    </message>
    <message>
        <source>New e-mail address</source>
        <translation>Nuevo correo electrónico</translation>
    </message>
    <message>
        <source>New mobile number</source>
        <translation>Nuevo número de móvil</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>Nueva contraseña</translation>
    </message>
    <message>
        <source>New password again</source>
        <translation>Repite la nueva contraseña</translation>
    </message>
    <message>
        <source>Nickname</source>
        <translation>Apodo</translation>
    </message>
    <message>
        <source>NoFoundNetCameraTips</source>
        <translation>Aún no responde en esta red ninguna cámara que no esté añadida.</translation>
    </message>
    <message>
        <source>NoRemind</source>
        <translation>No volver a recordar</translation>
    </message>
    <message>
        <source>NoWirelessCandidateTips</source>
        <translation>Conecta la cámara Wi-Fi por USB: aparecerá aquí para asignarle una red.</translation>
    </message>
    <message>
        <source>NoiseReductionMode</source>
        <translation>Reducción de ruido</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Ninguno</translation>
    </message>
    <message>
        <source>Not specified</source>
        <translation>Sin especificar</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>Desactivado</translation>
    </message>
    <message>
        <source>Origin</source>
        <translation>Sonido original</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Salida</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Contraseña</translation>
    </message>
    <message>
        <source>Password (at most 40 characters)</source>
        <translation>Contraseña (máximo 40 caracteres)</translation>
    </message>
    <message>
        <source>Password again</source>
        <translation>Repite la contraseña</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Número de teléfono</translation>
    </message>
    <message>
        <source>PickupMode</source>
        <translation>Audio activado</translation>
    </message>
    <message>
        <source>PickupWithVideoMode</source>
        <translation>Seguir el vídeo</translation>
    </message>
    <message>
        <source>PortraitTracking</source>
        <translation>Seguimiento de personas</translation>
    </message>
    <message>
        <source>PresetPosAdd</source>
        <translation>Añadir</translation>
    </message>
    <message>
        <source>PresetPosCount</source>
        <translation>Preajustes %1 de %2</translation>
    </message>
    <message>
        <source>PresetPosDeleteTips</source>
        <translation>¿Eliminar el preajuste %1?</translation>
    </message>
    <message>
        <source>PresetPosEmptyTips</source>
        <translation>Aún no hay preajustes: orienta la cámara y añade uno.</translation>
    </message>
    <message>
        <source>PreviewOpenFailedText</source>
        <translation>No se pudo abrir la imagen de la cámara.</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>Privacidad</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Política de privacidad</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Perfil</translation>
    </message>
    <message>
        <source>PurchaseChannel</source>
        <translation>Lugar de compra</translation>
    </message>
    <message>
        <source>RecordButtonText</source>
        <translation>Grabar</translation>
    </message>
    <message>
        <source>RecordFpsLimit</source>
        <translation>La grabación admite hasta 4K30FPS</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>Refreshing</source>
        <translation>Actualizando…</translation>
    </message>
    <message>
        <source>Regenerate</source>
        <translation>Volver a generar</translation>
    </message>
    <message>
        <source>Resend (%1 s)</source>
        <translation>Reenviar (%1 s)</translation>
    </message>
    <message>
        <source>Reset password</source>
        <translation>Restablecer contraseña</translation>
    </message>
    <message>
        <source>RestartPC</source>
        <translation>Reiniciar</translation>
    </message>
    <message>
        <source>RestartPCContext</source>
        <translation>Reinicia la aplicación para usar la cámara virtual.</translation>
    </message>
    <message>
        <source>RtmpName</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>RtmpUrl</source>
        <translation>URL del servidor</translation>
    </message>
    <message>
        <source>SMS code</source>
        <translation>Código SMS</translation>
    </message>
    <message>
        <source>Screenshot</source>
        <translation>Captura</translation>
    </message>
    <message>
        <source>SearchNetCameras</source>
        <translation>Buscar de nuevo</translation>
    </message>
    <message>
        <source>Send code</source>
        <translation>Enviar código</translation>
    </message>
    <message>
        <source>SerialNumber</source>
        <translation>Número de serie</translation>
    </message>
    <message>
        <source>ShowWifiSignalInfo</source>
        <translation>Mostrar señal Wi-Fi</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Iniciar sesión</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Cerrar sesión</translation>
    </message>
    <message>
        <source>Sign out of this account on this computer?</source>
        <translation>¿Cerrar sesión de esta cuenta en este ordenador?</translation>
    </message>
    <message>
        <source>Signed in with Apple</source>
        <translation>Sesión iniciada con Apple</translation>
    </message>
    <message>
        <source>Signed in with Google</source>
        <translation>Sesión iniciada con Google</translation>
    </message>
    <message>
        <source>SingleView</source>
        <translation>Vista única</translation>
    </message>
    <message>
        <source>StabilityFirst</source>
        <translation>Estabilidad</translation>
    </message>
    <message>
        <source>StartSdRecording</source>
        <translation>Grabar (tarjeta SD)</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>StopRecord</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>StopVirCameraText</source>
        <translation>¿Seguro que quieres dejar de usar esta cámara como cámara virtual?</translation>
    </message>
    <message>
        <source>StreamKey</source>
        <translation>Clave de emisión</translation>
    </message>
    <message>
        <source>Terms of Service</source>
        <translation>Términos del servicio</translation>
    </message>
    <message>
        <source>The code has at least 4 characters.</source>
        <translation>El código tiene al menos 4 caracteres.</translation>
    </message>
    <message>
        <source>Tracking</source>
        <translation>Seguimiento</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>Activar sonido</translation>
    </message>
    <message>
        <source>UpgradeMode</source>
        <translation>Modo de actualización</translation>
    </message>
    <message>
        <source>UpgradeModeTips</source>
        <translation>Esta cámara está en modo de actualización: espera un nuevo firmware y no ofrece nada más hasta que termine la actualización.</translation>
    </message>
    <message>
        <source>Verification code</source>
        <translation>Código de verificación</translation>
    </message>
    <message>
        <source>VirtualCamera</source>
        <translation>Cámara virtual</translation>
    </message>
    <message>
        <source>VirtualCameraGuide</source>
        <translation>Permite la extensión de cámara de %1 (%2).</translation>
    </message>
    <message>
        <source>WaitToAuthorize</source>
        <translation>Esperando la autorización de %1...</translation>
    </message>
    <message>
        <source>and the</source>
        <translation>y la</translation>
    </message>
    <message>
        <source>RemoteControlConnected</source>
        <translation>Hay un mando a distancia conectado.</translation>
    </message>
    <message>
        <source>RemoteControlNotConnectedTip</source>
        <translation>No hay ningún mando a distancia conectado. Conecta su receptor USB a este ordenador.</translation>
    </message>
    <message>
        <source>PerfLevelGood</source>
        <translation>Bueno</translation>
    </message>
    <message>
        <source>PerfLevelMid</source>
        <translation>Limitado</translation>
    </message>
    <message>
        <source>PerfLevelBad</source>
        <translation>Deficiente</translation>
    </message>
    <message>
        <source>PreviewConnectingText</source>
        <translation>Conectando…</translation>
    </message>
    <message>
        <source>PreviewUpgradeModeText</source>
        <translation>Esta cámara está en modo de actualización y no muestra imagen hasta que se instale su firmware. Abra Dispositivos para actualizarla.</translation>
    </message>
    <message>
        <source>WirelessKeyRefusedTips</source>
        <translation>La red «%1» rechazó la contraseña. Compruebe la contraseña (caracteres y mayúsculas como en el router) y vuelva a intentarlo, o cancele y use la cámara por USB.</translation>
    </message>
    <message>
        <source>WirelessNeverJoinedTips</source>
        <translation>La cámara aceptó la contraseña pero no se unió a «%1» a tiempo. Acerque la cámara al router y compruebe que la red está activa; luego vuelva a intentarlo, o cancele y use la cámara por USB.</translation>
    </message>
    <message>
        <source>LiveReconnectingText</source>
        <translation>Se perdió la conexión. Reconectando (intento %1 de %2)…</translation>
    </message>
    <message>
        <source>LiveReconnectFailedText</source>
        <translation>El directo se detuvo: no se pudo volver a conectar. Comprueba la red y el servidor y vuelve a iniciarlo.</translation>
    </message>
    <message>
        <source>PreviewNoVideoText</source>
        <translation>%1 está conectada pero no da vídeo. Vuelve a conectarla; si sigue sin imagen, comprueba que ningún otro programa la esté usando.</translation>
    </message>
</context>
</TS>
