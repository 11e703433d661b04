<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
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
        <translation>Capovolgi</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>Specchio</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Registra</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Impostazioni</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Conferma</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Lingua</translation>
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
        <translation>2 ore</translation>
    </message>
    <message>
        <source>LandscapeTips</source>
        <translation>Passare al formato orizzontale prima della diretta?</translation>
    </message>
    <message>
        <source>TooltipMiniLayout</source>
        <translation>Layout compatto</translation>
    </message>
    <message>
        <source>TooltipOpenPreviewWindow</source>
        <translation>Apri finestra di anteprima separata</translation>
    </message>
    <message>
        <source>TooltipExitPreviewWindow</source>
        <translation>Chiudi finestra di anteprima separata</translation>
    </message>
    <message>
        <source>TooltipGlobalSettings</source>
        <translation>Impostazioni globali</translation>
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
        <translation>Nome dispositivo</translation>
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
        <translation>Aggiorna</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Dispositivi</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Dispositivi</translation>
    </message>
    <message>
        <source>RemoteControl</source>
        <translation>Telecomando</translation>
    </message>
    <message>
        <source>NoDeviceTips</source>
        <translation>Ancora nessuna fotocamera. Collega una fotocamera via USB o aggiungi una fotocamera Wi-Fi.</translation>
    </message>
    <message>
        <source>SwitchConnection</source>
        <translation>Passa tra USB e Wi-Fi</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Riconnetti</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Disconnetti</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Rimuovi</translation>
    </message>
    <message>
        <source>CopySuccess</source>
        <translation>Copiato</translation>
    </message>
    <message>
        <source>ConnectionStatus</source>
        <translation>Connessione</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>WirelessConnected</source>
        <translation>Connessa via Wi-Fi</translation>
    </message>
    <message>
        <source>UsbConnected</source>
        <translation>USB connesso</translation>
    </message>
    <message>
        <source>UsbConnectedTips</source>
        <translation>Ora la fotocamera è connessa anche via USB. Usare la connessione USB?</translation>
    </message>
    <message>
        <source>UseUsb</source>
        <translation>Usa USB</translation>
    </message>
    <message>
        <source>KeepWireless</source>
        <translation>Mantieni Wi-Fi</translation>
    </message>
    <message>
        <source>UsbNotConnectedTips</source>
        <translation>Collega la fotocamera con un cavo USB, poi passa di nuovo.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ConnectWirelessDevice</source>
        <translation>Connetti una fotocamera wireless</translation>
    </message>
    <message>
        <source>ConnectWirelessDeviceTips</source>
        <translation>Questa fotocamera può funzionare via Wi-Fi. Configura la connessione Wi-Fi per usarla senza cavo.</translation>
    </message>
    <message>
        <source>ResetFailed</source>
        <translation>Ripristino non riuscito</translation>
    </message>
    <message>
        <source>ResetSuccess</source>
        <translation>Impostazioni di fabbrica ripristinate</translation>
    </message>
    <message>
        <source>ResetRestartTips</source>
        <translation>La fotocamera ora si riavvia.</translation>
    </message>
    <message>
        <source>KeyMapping</source>
        <translation>Mappatura tasti</translation>
    </message>
    <message>
        <source>KeyMappingTips</source>
        <translation>Premi un tasto del telecomando per vedere cosa fa.</translation>
    </message>
    <message>
        <source>RemoteControlSetting</source>
        <translation>Impostazioni telecomando</translation>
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
        <translation>Avanzate</translation>
    </message>
    <message>
        <source>Assistance</source>
        <translation>Assistance</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Stato</translation>
    </message>
    <message>
        <source>Explosure</source>
        <translation>Esposizione</translation>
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
        <translation>Luminosità</translation>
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
        <translation>Antisfarfallio</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>HdmiOutput</source>
        <translation>Uscita HDMI</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Connessa</translation>
    </message>
    <message>
        <source>NotConnected</source>
        <translation>Non connessa</translation>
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
        <translation>Blocco esposizione</translation>
    </message>
    <message>
        <source>WhiteBalanceLock</source>
        <translation>Blocco bilanciamento del bianco</translation>
    </message>
    <message>
        <source>FocusLock</source>
        <translation>Blocco messa a fuoco</translation>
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
        <translation>Proporzioni</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Registrazione</translation>
    </message>
    <message>
        <source>LiveStreaming</source>
        <translation>Diretta streaming</translation>
    </message>
    <message>
        <source>Hotkey</source>
        <translation>Tasti rapidi</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Schermo</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>Orizzontale 16:9</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>Verticale 9:16</translation>
    </message>
    <message>
        <source>SegmentDuration</source>
        <translation>Durata segmento</translation>
    </message>
    <message>
        <source>RecordQuality</source>
        <translation>Qualità di registrazione</translation>
    </message>
    <message>
        <source>ChangeFolder</source>
        <translation>Cambia cartella</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Risoluzione</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>Bitrate</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>Caricamento…</translation>
    </message>
    <message>
        <source>EnableHotkeys</source>
        <translation>Tasti rapidi</translation>
    </message>
    <message>
        <source>EnableGlobalHotkeys</source>
        <translation>Tasti rapidi in altre applicazioni</translation>
    </message>
    <message>
        <source>DownloadLog</source>
        <translation>Scarica i log</translation>
    </message>
    <message>
        <source>OpenLogFolder</source>
        <translation>Apri cartella log</translation>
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
        <translation>Scarica l’app complementare</translation>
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
        <translation>Senza perdita</translation>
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
        <translation>Bassa</translation>
    </message>
    <message>
        <source>NewVersionFound</source>
        <translation>Nuova versione</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Più tardi</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>Installa</translation>
    </message>
    <message>
        <source>FeedbackDescription</source>
        <translation>Descrivi il problema</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>SendDeviceDetails</source>
        <translation>Invia dettagli dispositivo</translation>
    </message>
    <message>
        <source>SendLogs</source>
        <translation>Invia log</translation>
    </message>
    <message>
        <source>SendCrashLogs</source>
        <translation>Invia rapporti sugli arresti anomali</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>Invia</translation>
    </message>
    <message>
        <source>FeedbackSubmitSuccess</source>
        <translation>Feedback received. Our support team will reply within 24 hours on business days.</translation>
    </message>
    <message>
        <source>SendFailed</source>
        <translation>Invio del feedback non riuscito</translation>
    </message>
    <message>
        <source>PleaseCheckNetwork</source>
        <translation>Nessuna rete</translation>
    </message>
    <message>
        <source>AudioMode</source>
        <translation>Modalità audio</translation>
    </message>
    <message>
        <source>AutoPowerOff</source>
        <translation>Spegnimento automatico</translation>
    </message>
    <message>
        <source>AutoPrivacy</source>
        <translation>Privacy automatica</translation>
    </message>
    <message>
        <source>DeviceMode</source>
        <translation>Modalità dispositivo</translation>
    </message>
    <message>
        <source>EffectsRestore</source>
        <translation>Ripristina effetti</translation>
    </message>
    <message>
        <source>FactoryReset</source>
        <translation>Ripristino di fabbrica</translation>
    </message>
    <message>
        <source>FactoryResetTips</source>
        <translation>Ripristinare le impostazioni di fabbrica della fotocamera? Le impostazioni attuali andranno perse.</translation>
    </message>
    <message>
        <source>IKnow</source>
        <translation>Ho capito</translation>
    </message>
    <message>
        <source>LowLight</source>
        <translation>Miglioramento luce scarsa</translation>
    </message>
    <message>
        <source>NetworkPerfLagTip</source>
        <translation>La connessione di rete è debole; il tracciamento potrebbe subire ritardi.</translation>
    </message>
    <message>
        <source>PalmGesture</source>
        <translation>Gesto del palmo</translation>
    </message>
    <message>
        <source>Stabilization</source>
        <translation>Stabilizzazione</translation>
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
        <translation>Velocità di inseguimento</translation>
    </message>
    <message>
        <source>RollAxis</source>
        <translation>Rollio</translation>
    </message>
    <message>
        <source>ExitProtect</source>
        <translation>Protezione all’uscita</translation>
    </message>
    <message>
        <source>AutoRotate</source>
        <translation>Rotazione automatica</translation>
    </message>
    <message>
        <source>CameraDirection</source>
        <translation>Orientamento video</translation>
    </message>
    <message>
        <source>UnionRemote</source>
        <translation>Abbina telecomando</translation>
    </message>
    <message>
        <source>PresetPos</source>
        <translation>Preset</translation>
    </message>
    <message>
        <source>PowerOnPos</source>
        <translation>Posizione all’accensione</translation>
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
        <translation>Cancella</translation>
    </message>
    <message>
        <source>Meter</source>
        <translation>Misurazione</translation>
    </message>
    <message>
        <source>FocusMode</source>
        <translation>Modalità messa a fuoco</translation>
    </message>
    <message>
        <source>WbFineTune</source>
        <translation>Regolazione fine bilanciamento del bianco</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Media</translation>
    </message>
    <message>
        <source>Central</source>
        <translation>Centro</translation>
    </message>
    <message>
        <source>Spot</source>
        <translation>Spot</translation>
    </message>
    <message>
        <source>FaceFocus</source>
        <translation>Volto</translation>
    </message>
    <message>
        <source>CustomFocus</source>
        <translation>Area selezionata</translation>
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
        <translation>Colore indicatore</translation>
    </message>
    <message>
        <source>TurnOffLedTips</source>
        <translation>Spegnere la spia di stato?</translation>
    </message>
    <message>
        <source>ElectricEnoughContent</source>
        <translation>Un’alimentazione USB insufficiente riduce la luminosità della luce</translation>
    </message>
    <message>
        <source>FillLight</source>
        <translation>Luce di riempimento</translation>
    </message>
    <message>
        <source>LightMode</source>
        <translation>Modalità luce</translation>
    </message>
    <message>
        <source>AmbientLight</source>
        <translation>Luce ambiente</translation>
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
        <translation>Tavolozza</translation>
    </message>
    <message>
        <source>FavoriteColors</source>
        <translation>Colori preferiti</translation>
    </message>
    <message>
        <source>Breathing</source>
        <translation>Respirazione</translation>
    </message>
    <message>
        <source>PowerOnEffect</source>
        <translation>Effetto luce all’accensione</translation>
    </message>
    <message>
        <source>FillLightFavoriteExistTips</source>
        <translation>Questo colore è già tra i preferiti</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blu</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Verde</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rosso</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Giallo</translation>
    </message>
    <message>
        <source>PowerOnWhenUsbConnect</source>
        <translation>Accendi alla connessione USB</translation>
    </message>
    <message>
        <source>ResetName</source>
        <translation>Reimposta nome</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Salva</translation>
    </message>
    <message>
        <source>SingleClickSetOfPower</source>
        <translation>Pressione singola del tasto di accensione</translation>
    </message>
    <message>
        <source>TrackEverythingFrameSizeFailedTips</source>
        <translation>L’area selezionata è troppo piccola o troppo grande per il tracciamento.</translation>
    </message>
    <message>
        <source>TrackEverythingGuideTips</source>
        <translation>Disegna un riquadro intorno a ciò che la fotocamera deve seguire.</translation>
    </message>
    <message>
        <source>TrackEverythingLostExitTips</source>
        <translation>Il soggetto è stato perso troppo a lungo; il tracciamento è terminato.</translation>
    </message>
    <message>
        <source>TrackEverythingSelectTargetFailedTips</source>
        <translation>Impossibile selezionare quel soggetto. Riprova.</translation>
    </message>
    <message>
        <source>TrackEverythingTargetLostTips</source>
        <translation>Soggetto perso, ricerca in corso…</translation>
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
        <translation>Tieni premuto per confrontare con l’originale</translation>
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
        <translation>Vista originale</translation>
    </message>
    <message>
        <source>ColorGradingPalette</source>
        <translation>Color grading</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAll</source>
        <translation>Ripristina tutto</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAllConfirm</source>
        <translation>Ripristinare tutti i colori ai valori predefiniti?</translation>
    </message>
    <message>
        <source>ColorGradingReset</source>
        <translation>Reimposta</translation>
    </message>
    <message>
        <source>ColorGradingFilter</source>
        <translation>Filtro</translation>
    </message>
    <message>
        <source>ColorGradingStrength</source>
        <translation>Intensità</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>HoldToCompare</source>
        <translation>Tieni premuto per confrontare</translation>
    </message>
    <message>
        <source>ColorPick</source>
        <translation>Scegli un colore</translation>
    </message>
    <message>
        <source>FirmwareUpgradeBatteryLow</source>
        <translation>Il dispositivo può essere aggiornato solo con la batteria sopra il 50%. Caricalo prima.</translation>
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
        <translation>Nessuna scheda SD</translation>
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
        <translation>Nessun limite</translation>
    </message>
    <message>
        <source>FPS</source>
        <translation>FPS</translation>
    </message>
    <message>
        <source>BuildInMic</source>
        <translation>Microfono integrato</translation>
    </message>
    <message>
        <source>ExternalMic</source>
        <translation>Microfono esterno</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Microfono</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>Guadagno</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>AutoGain</source>
        <translation>Guadagno automatico</translation>
    </message>
    <message>
        <source>SdRecording</source>
        <translation>Registrazione su scheda SD</translation>
    </message>
    <message>
        <source>FrameRate</source>
        <translation>Frequenza fotogrammi</translation>
    </message>
    <message>
        <source>MaxFileLength</source>
        <translation>Durata massima file</translation>
    </message>
    <message>
        <source>StartRecording</source>
        <translation>Avvia registrazione</translation>
    </message>
    <message>
        <source>SdRecordNotAvailable</source>
        <translation>La registrazione su SD non è possibile con il formato di anteprima attuale.</translation>
    </message>
    <message>
        <source>SdCard</source>
        <translation>Scheda SD</translation>
    </message>
    <message>
        <source>FirmwareUpgrade</source>
        <translation>Aggiornamento firmware</translation>
    </message>
    <message>
        <source>Upgrading</source>
        <translation>Aggiornamento…</translation>
    </message>
    <message>
        <source>UpgradeSuccess</source>
        <translation>Aggiornamento riuscito</translation>
    </message>
    <message>
        <source>UpgradeFailed</source>
        <translation>Aggiornamento non riuscito</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNoPackage</source>
        <translation>Nessun pacchetto firmware trovato per questa videocamera. Controlla la connessione di rete e riprova.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeDisconnected</source>
        <translation>La videocamera è stata scollegata. Ricollegala e avvia di nuovo l'aggiornamento.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeFlasherFailed</source>
        <translation>La videocamera non ha accettato il firmware. Lasciala collegata e avvia di nuovo l'aggiornamento.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNotFirmware</source>
        <translation>Questo file non è un firmware per questa videocamera; non è stato scritto nulla. Scegli il file firmware di questo modello (o scaricalo di nuovo), poi avvia di nuovo l'aggiornamento.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeTimedOut</source>
        <translation>Tempo scaduto: la videocamera ha smesso di rispondere. Scollegala, ricollegala e avvia di nuovo l'aggiornamento.</translation>
    </message>
    <message>
        <source>UpgradeTips</source>
        <translation>Tieni la fotocamera connessa fino al termine dell’aggiornamento.</translation>
    </message>
    <message>
        <source>OfflineUpgradeFile</source>
        <translation>Aggiorna da file</translation>
    </message>
    <message>
        <source>OfflineUpgradeFolder</source>
        <translation>Aggiorna da cartella pacchetti</translation>
    </message>
    <message>
        <source>ContinueUpgrade</source>
        <translation>Aggiorna comunque</translation>
    </message>
    <message>
        <source>FirmwareUnsupportedTips</source>
        <translation>Questo firmware è per un modello non supportato da questo programma (PID %1).</translation>
    </message>
    <message>
        <source>FirmwareModelChangeTips</source>
        <translation>Questo firmware è per un modello diverso (PID %1) da questa fotocamera.</translation>
    </message>
    <message>
        <source>FirmwareWeakEvidenceTips</source>
        <translation>Il contenuto del file non conferma a quale dispositivo è destinato.</translation>
    </message>
    <message>
        <source>ChooseNetwork</source>
        <translation>Scegli una rete</translation>
    </message>
    <message>
        <source>EnterPassword</source>
        <translation>Password per</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connetti</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Connessione…</translation>
    </message>
    <message>
        <source>Disconnecting</source>
        <translation>Disconnessione…</translation>
    </message>
    <message>
        <source>WirelessConnectFailed</source>
        <translation>La fotocamera non è riuscita a connettersi alla rete</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Riprova</translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation>crittografata</translation>
    </message>
    <message>
        <source>UseNetwork</source>
        <translation>Usa la rete</translation>
    </message>
    <message>
        <source>WirelessReconnectFailedTip</source>
        <translation>La fotocamera non è riuscita a riconnettersi alla rete.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>SingleView</source>
        <translation>Vista singola</translation>
    </message>
    <message>
        <source>MultiView</source>
        <translation>Vista multipla</translation>
    </message>
    <message>
        <source>AreaClip</source>
        <translation>Ritaglio area</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Altro</translation>
    </message>
    <message>
        <source>BringForward</source>
        <translation>Porta avanti</translation>
    </message>
    <message>
        <source>SendBackward</source>
        <translation>Porta indietro</translation>
    </message>
    <message>
        <source>BringToFront</source>
        <translation>Porta in primo piano</translation>
    </message>
    <message>
        <source>SendToBack</source>
        <translation>Porta in secondo piano</translation>
    </message>
    <message>
        <source>Beauty</source>
        <translation>Bellezza</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Diretta</translation>
    </message>
    <message>
        <source>Inspiration</source>
        <translation>Ispirazione</translation>
    </message>
    <message>
        <source>RecordButtonText</source>
        <translation>Registra</translation>
    </message>
    <message>
        <source>Screenshot</source>
        <translation>Istantanea</translation>
    </message>
    <message>
        <source>VirtualCamera</source>
        <translation>Fotocamera virtuale</translation>
    </message>
    <message>
        <source>LiveText</source>
        <translation>Diretta</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>AddFoundNetCamera</source>
        <translation>Aggiungi</translation>
    </message>
    <message>
        <source>AddPicture</source>
        <translation>Aggiungi immagine</translation>
    </message>
    <message>
        <source>AddPlatform</source>
        <translation>Aggiungi una piattaforma</translation>
    </message>
    <message>
        <source>AddWirelessDevice</source>
        <translation>Aggiungi fotocamera Wi-Fi</translation>
    </message>
    <message>
        <source>AllMute</source>
        <translation>Disattiva tutto</translation>
    </message>
    <message>
        <source>Already have an account? Sign in</source>
        <translation>Hai già un account? Accedi</translation>
    </message>
    <message>
        <source>AreaClipConvexTip</source>
        <translation>Disegna un’area convessa: ogni angolo deve girare nello stesso verso.</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Indietro</translation>
    </message>
    <message>
        <source>BalancedFirst</source>
        <translation>Bilanciato</translation>
    </message>
    <message>
        <source>By continuing you accept the</source>
        <translation>Continuando accetti i</translation>
    </message>
    <message>
        <source>CameraDisconnectedText</source>
        <translation>La fotocamera è scollegata. Ricollegala o riconnettila per vederne l’immagine.</translation>
    </message>
    <message>
        <source>CameraOccupiedText</source>
        <translation>La fotocamera è in uso da un’altra applicazione.</translation>
    </message>
    <message>
        <source>CameraUpgradingText</source>
        <translation>È in corso l’aggiornamento del firmware della fotocamera; l’immagine tornerà al termine dell’aggiornamento.</translation>
    </message>
    <message>
        <source>Change e-mail address</source>
        <translation>Cambia indirizzo e-mail</translation>
    </message>
    <message>
        <source>Change mobile number</source>
        <translation>Cambia numero di cellulare</translation>
    </message>
    <message>
        <source>Change password</source>
        <translation>Cambia password</translation>
    </message>
    <message>
        <source>Choose an avatar</source>
        <translation>Scegli un avatar</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continua</translation>
    </message>
    <message>
        <source>Continue with Apple</source>
        <translation>Continua con Apple</translation>
    </message>
    <message>
        <source>Continue with Google</source>
        <translation>Continua con Google</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copia</translation>
    </message>
    <message>
        <source>Create account</source>
        <translation>Crea account</translation>
    </message>
    <message>
        <source>Create an account</source>
        <translation>Crea un account</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Personalizzato</translation>
    </message>
    <message>
        <source>CustomThemePlaceholder</source>
        <translation>Tema in una riga</translation>
    </message>
    <message>
        <source>CustomizedText</source>
        <translation>Personalizzato</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Elimina</translation>
    </message>
    <message>
        <source>DeviceModel</source>
        <translation>Modello</translation>
    </message>
    <message>
        <source>DeviceZoomNear</source>
        <translation>Vicino</translation>
    </message>
    <message>
        <source>DeviceZoomUnavailable</source>
        <translation>Lo zoom del dispositivo non è disponibile alla risoluzione attuale</translation>
    </message>
    <message>
        <source>DeviceZoomWide</source>
        <translation>Ampio</translation>
    </message>
    <message>
        <source>E-mail address</source>
        <translation>Indirizzo e-mail</translation>
    </message>
    <message>
        <source>E-mail address: </source>
        <translation>Indirizzo e-mail: </translation>
    </message>
    <message>
        <source>E-mail code</source>
        <translation>Codice e-mail</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifica</translation>
    </message>
    <message>
        <source>Enter a valid e-mail address.</source>
        <translation>Inserisci un indirizzo e-mail valido.</translation>
    </message>
    <message>
        <source>Enter a valid mobile number.</source>
        <translation>Inserisci un numero di cellulare valido.</translation>
    </message>
    <message>
        <source>Enter the same password twice, at most 40 characters.</source>
        <translation>Inserisci due volte la stessa password, massimo 40 caratteri.</translation>
    </message>
    <message>
        <source>Enter your password.</source>
        <translation>Inserisci la password.</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Esporta</translation>
    </message>
    <message>
        <source>ExtraDescription</source>
        <translation>Altro (facoltativo)</translation>
    </message>
    <message>
        <source>Face</source>
        <translation>Volto</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>Donna</translation>
    </message>
    <message>
        <source>FirewallWarningText</source>
        <translation>Il firewall blocca la connessione alla fotocamera Wi-Fi. Consenti VANTREL STUDIO nelle impostazioni del firewall.</translation>
    </message>
    <message>
        <source>FirewallWarningTitle</source>
        <translation>Accesso alla rete bloccato</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>Password dimenticata?</translation>
    </message>
    <message>
        <source>FoundNetCameraAddFailed</source>
        <translation>Impossibile connettersi a:</translation>
    </message>
    <message>
        <source>FoundNetCameras</source>
        <translation>Fotocamere su questa rete</translation>
    </message>
    <message>
        <source>Generate</source>
        <translation>Genera</translation>
    </message>
    <message>
        <source>GeneratingScript</source>
        <translation>Scrittura dello script…</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Ingresso</translation>
    </message>
    <message>
        <source>KeyAiFollow</source>
        <translation>Tracciamento AI sì/no</translation>
    </message>
    <message>
        <source>KeyCenter</source>
        <translation>Centra</translation>
    </message>
    <message>
        <source>KeyDown</source>
        <translation>Ruota in basso</translation>
    </message>
    <message>
        <source>KeyLarge</source>
        <translation>Zoom avanti</translation>
    </message>
    <message>
        <source>KeyLeft</source>
        <translation>Ruota a sinistra</translation>
    </message>
    <message>
        <source>KeyPresetPos</source>
        <translation>Vai al preset</translation>
    </message>
    <message>
        <source>KeyReduce</source>
        <translation>Zoom indietro</translation>
    </message>
    <message>
        <source>KeyRight</source>
        <translation>Ruota a destra</translation>
    </message>
    <message>
        <source>KeySwitchDevice</source>
        <translation>Passa alla fotocamera</translation>
    </message>
    <message>
        <source>KeyUp</source>
        <translation>Ruota in alto</translation>
    </message>
    <message>
        <source>LandscapeModeText</source>
        <translation>Le proporzioni iniziali sono 16:9; puoi cambiarle nelle impostazioni globali.</translation>
    </message>
    <message>
        <source>LiveErrorText</source>
        <translation>Diretta non riuscita. Controlla la rete o la configurazione della diretta.</translation>
    </message>
    <message>
        <source>LiveMode</source>
        <translation>Modalità diretta</translation>
    </message>
    <message>
        <source>LowLatencyFirst</source>
        <translation>Bassa latenza</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>Uomo</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manuale</translation>
    </message>
    <message>
        <source>Me</source>
        <translation>Io</translation>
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
        <translation>Numero di cellulare</translation>
    </message>
    <message>
        <source>Mobile number: </source>
        <translation>Numero di cellulare: </translation>
    </message>
    <message>
        <source>MonitorUnavailable</source>
        <translation>Il monitoraggio non può essere riprodotto su questo altoparlante.</translation>
    </message>
    <message>
        <source>Monitoring</source>
        <translation>Monitoraggio</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Disattiva audio</translation>
    </message>
    <message>
        <source>MuteMode</source>
        <translation>Audio disattivato</translation>
    </message>
    <message>
        <source>NetDeviceConflictTips</source>
        <translation>Un altro dispositivo su %2 ha risposto come la fotocamera “%1”, connessa su %3. Non è stato connesso.</translation>
    </message>
    <message>
        <source>NetDeviceConflictUntrustedTips</source>
        <translation>Un altro dispositivo su %2 ha risposto come la fotocamera “%1”, che è connessa su %3. Non è stato connesso. Per far connettere come “%1” solo la tua fotocamera, rimuovi la fotocamera e aggiungila di nuovo.</translation>
    </message>
    <message>
        <source>NetDeviceImpostorTips</source>
        <translation>Il dispositivo su %2 (%3) ha risposto come la fotocamera salvata “%1”, ma non è quella fotocamera. Non è stato connesso.</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Mai</translation>
    </message>
    <message>
        <source>New e-mail address</source>
        <translation>Nuovo indirizzo e-mail</translation>
    </message>
    <message>
        <source>New mobile number</source>
        <translation>Nuovo numero di cellulare</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>Nuova password</translation>
    </message>
    <message>
        <source>New password again</source>
        <translation>Ripeti la nuova password</translation>
    </message>
    <message>
        <source>Nickname</source>
        <translation>Nickname</translation>
    </message>
    <message>
        <source>NoFoundNetCameraTips</source>
        <translation>Su questa rete non risponde ancora nessuna fotocamera non aggiunta.</translation>
    </message>
    <message>
        <source>NoRemind</source>
        <translation>Non ricordarmelo più</translation>
    </message>
    <message>
        <source>NoWirelessCandidateTips</source>
        <translation>Collega la fotocamera Wi-Fi via USB: comparirà qui per assegnarle una rete.</translation>
    </message>
    <message>
        <source>NoiseReductionMode</source>
        <translation>Riduzione del rumore</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Nessuno</translation>
    </message>
    <message>
        <source>Not specified</source>
        <translation>Non specificato</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>Disattivato</translation>
    </message>
    <message>
        <source>Origin</source>
        <translation>Audio originale</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Uscita</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Password (at most 40 characters)</source>
        <translation>Password (massimo 40 caratteri)</translation>
    </message>
    <message>
        <source>Password again</source>
        <translation>Ripeti la password</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Numero di telefono</translation>
    </message>
    <message>
        <source>PickupMode</source>
        <translation>Audio attivo</translation>
    </message>
    <message>
        <source>PickupWithVideoMode</source>
        <translation>Segui il video</translation>
    </message>
    <message>
        <source>PortraitTracking</source>
        <translation>Tracciamento persone</translation>
    </message>
    <message>
        <source>PresetPosAdd</source>
        <translation>Aggiungi</translation>
    </message>
    <message>
        <source>PresetPosCount</source>
        <translation>Preset %1 di %2</translation>
    </message>
    <message>
        <source>PresetPosDeleteTips</source>
        <translation>Eliminare il preset %1?</translation>
    </message>
    <message>
        <source>PresetPosEmptyTips</source>
        <translation>Ancora nessun preset: orienta la fotocamera e aggiungine uno.</translation>
    </message>
    <message>
        <source>PreviewOpenFailedText</source>
        <translation>Impossibile aprire l’immagine della fotocamera.</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>Privacy</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Politica sulla privacy</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Profilo</translation>
    </message>
    <message>
        <source>PurchaseChannel</source>
        <translation>Luogo di acquisto</translation>
    </message>
    <message>
        <source>RecordFpsLimit</source>
        <translation>La registrazione supporta fino a 4K30FPS</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aggiorna</translation>
    </message>
    <message>
        <source>Refreshing</source>
        <translation>Aggiornamento…</translation>
    </message>
    <message>
        <source>Regenerate</source>
        <translation>Rigenera</translation>
    </message>
    <message>
        <source>Resend (%1 s)</source>
        <translation>Invia di nuovo (%1 s)</translation>
    </message>
    <message>
        <source>Reset password</source>
        <translation>Reimposta password</translation>
    </message>
    <message>
        <source>RestartPC</source>
        <translation>Riavvia</translation>
    </message>
    <message>
        <source>RestartPCContext</source>
        <translation>Riavvia l’applicazione per usare la fotocamera virtuale.</translation>
    </message>
    <message>
        <source>RtmpName</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>RtmpUrl</source>
        <translation>URL del server</translation>
    </message>
    <message>
        <source>SMS code</source>
        <translation>Codice SMS</translation>
    </message>
    <message>
        <source>SearchNetCameras</source>
        <translation>Cerca di nuovo</translation>
    </message>
    <message>
        <source>Send code</source>
        <translation>Invia codice</translation>
    </message>
    <message>
        <source>SerialNumber</source>
        <translation>Numero di serie</translation>
    </message>
    <message>
        <source>ShowWifiSignalInfo</source>
        <translation>Mostra segnale Wi-Fi</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Accedi</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Esci</translation>
    </message>
    <message>
        <source>Sign out of this account on this computer?</source>
        <translation>Uscire da questo account su questo computer?</translation>
    </message>
    <message>
        <source>Signed in with Apple</source>
        <translation>Accesso effettuato con Apple</translation>
    </message>
    <message>
        <source>Signed in with Google</source>
        <translation>Accesso effettuato con Google</translation>
    </message>
    <message>
        <source>StabilityFirst</source>
        <translation>Stabilità</translation>
    </message>
    <message>
        <source>StartSdRecording</source>
        <translation>Registra (scheda SD)</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Ferma</translation>
    </message>
    <message>
        <source>StopRecord</source>
        <translation>Ferma</translation>
    </message>
    <message>
        <source>StopVirCameraText</source>
        <translation>Vuoi davvero smettere di usare questa fotocamera come fotocamera virtuale?</translation>
    </message>
    <message>
        <source>StreamKey</source>
        <translation>Chiave stream</translation>
    </message>
    <message>
        <source>Terms of Service</source>
        <translation>Termini di servizio</translation>
    </message>
    <message>
        <source>The code has at least 4 characters.</source>
        <translation>Il codice ha almeno 4 caratteri.</translation>
    </message>
    <message>
        <source>Tracking</source>
        <translation>Tracciamento</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>Riattiva audio</translation>
    </message>
    <message>
        <source>UpgradeMode</source>
        <translation>Modalità aggiornamento</translation>
    </message>
    <message>
        <source>UpgradeModeTips</source>
        <translation>Questa fotocamera è in modalità aggiornamento: attende un nuovo firmware e non offre altro finché l’aggiornamento non è completato.</translation>
    </message>
    <message>
        <source>Verification code</source>
        <translation>Codice di verifica</translation>
    </message>
    <message>
        <source>VirtualCameraGuide</source>
        <translation>Consenti l’estensione fotocamera di %1 (%2).</translation>
    </message>
    <message>
        <source>WaitToAuthorize</source>
        <translation>In attesa dell’autorizzazione di %1...</translation>
    </message>
    <message>
        <source>and the</source>
        <translation>e la</translation>
    </message>
    <message>
        <source>RemoteControlConnected</source>
        <translation>Un telecomando è collegato.</translation>
    </message>
    <message>
        <source>RemoteControlNotConnectedTip</source>
        <translation>Nessun telecomando collegato. Collega il suo ricevitore USB a questo computer.</translation>
    </message>
    <message>
        <source>PerfLevelGood</source>
        <translation>Buono</translation>
    </message>
    <message>
        <source>PerfLevelMid</source>
        <translation>Limitato</translation>
    </message>
    <message>
        <source>PerfLevelBad</source>
        <translation>Scarso</translation>
    </message>
    <message>
        <source>PreviewConnectingText</source>
        <translation>Connessione…</translation>
    </message>
    <message>
        <source>PreviewUpgradeModeText</source>
        <translation>Questa fotocamera è in modalità aggiornamento e non mostra immagini finché il firmware non è installato. Apri Dispositivi per aggiornarla.</translation>
    </message>
    <message>
        <source>WirelessKeyRefusedTips</source>
        <translation>La rete “%1” ha rifiutato la password. Controlla la password (caratteri e maiuscole come sul router) e riprova, oppure annulla e usa la fotocamera via USB.</translation>
    </message>
    <message>
        <source>WirelessNeverJoinedTips</source>
        <translation>La fotocamera ha accettato la password ma non si è collegata a “%1” in tempo. Avvicina la fotocamera al router e verifica che la rete sia attiva, poi riprova; oppure annulla e usa la fotocamera via USB.</translation>
    </message>
    <message>
        <source>LiveReconnectingText</source>
        <translation>Connessione persa. Riconnessione (tentativo %1 di %2)…</translation>
    </message>
    <message>
        <source>LiveReconnectFailedText</source>
        <translation>La diretta si è interrotta: non è stato possibile riconnettersi. Controlla la rete e il server, poi avviala di nuovo.</translation>
    </message>
    <message>
        <source>PreviewNoVideoText</source>
        <translation>%1 è collegata ma non fornisce video. Ricollegala; se l’immagine non compare ancora, verifica che nessun altro programma la stia usando.</translation>
    </message>
</context>
</TS>
