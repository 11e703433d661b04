<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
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
        <translation>Umdrehen</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>Spiegeln</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Aufnehmen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Min60</source>
        <translation>60 Min.</translation>
    </message>
    <message>
        <source>Min30</source>
        <translation>30 Min.</translation>
    </message>
    <message>
        <source>Min15</source>
        <translation>15 Min.</translation>
    </message>
    <message>
        <source>Hour2</source>
        <translation>2 Std.</translation>
    </message>
    <message>
        <source>LandscapeTips</source>
        <translation>Vor dem Livestream ins Querformat wechseln?</translation>
    </message>
    <message>
        <source>TooltipMiniLayout</source>
        <translation>Kompaktes Layout</translation>
    </message>
    <message>
        <source>TooltipOpenPreviewWindow</source>
        <translation>Separates Vorschaufenster öffnen</translation>
    </message>
    <message>
        <source>TooltipExitPreviewWindow</source>
        <translation>Separates Vorschaufenster schließen</translation>
    </message>
    <message>
        <source>TooltipGlobalSettings</source>
        <translation>Globale Einstellungen</translation>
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
        <translation>Gerätename</translation>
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
        <translation>Update</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Geräte</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Geräte</translation>
    </message>
    <message>
        <source>RemoteControl</source>
        <translation>Fernbedienung</translation>
    </message>
    <message>
        <source>NoDeviceTips</source>
        <translation>Noch keine Kamera. Schließen Sie eine Kamera über USB an oder fügen Sie eine Wi-Fi-Kamera hinzu.</translation>
    </message>
    <message>
        <source>SwitchConnection</source>
        <translation>Zwischen USB und Wi-Fi wechseln</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Neu verbinden</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Trennen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>CopySuccess</source>
        <translation>Kopiert</translation>
    </message>
    <message>
        <source>ConnectionStatus</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>WirelessConnected</source>
        <translation>Über Wi-Fi verbunden</translation>
    </message>
    <message>
        <source>UsbConnected</source>
        <translation>USB verbunden</translation>
    </message>
    <message>
        <source>UsbConnectedTips</source>
        <translation>Die Kamera ist jetzt auch über USB verbunden. USB-Verbindung verwenden?</translation>
    </message>
    <message>
        <source>UseUsb</source>
        <translation>USB nutzen</translation>
    </message>
    <message>
        <source>KeepWireless</source>
        <translation>Wi-Fi behalten</translation>
    </message>
    <message>
        <source>UsbNotConnectedTips</source>
        <translation>Verbinden Sie die Kamera mit einem USB-Kabel und wechseln Sie dann erneut.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ConnectWirelessDevice</source>
        <translation>Drahtlose Kamera verbinden</translation>
    </message>
    <message>
        <source>ConnectWirelessDeviceTips</source>
        <translation>Diese Kamera kann über Wi-Fi arbeiten. Richten Sie ihre Wi-Fi-Verbindung ein, um sie ohne Kabel zu nutzen.</translation>
    </message>
    <message>
        <source>ResetFailed</source>
        <translation>Zurücksetzen fehlgeschlagen</translation>
    </message>
    <message>
        <source>ResetSuccess</source>
        <translation>Auf Werkseinstellungen zurückgesetzt</translation>
    </message>
    <message>
        <source>ResetRestartTips</source>
        <translation>Die Kamera wird jetzt neu gestartet.</translation>
    </message>
    <message>
        <source>KeyMapping</source>
        <translation>Tastenbelegung</translation>
    </message>
    <message>
        <source>KeyMappingTips</source>
        <translation>Drücken Sie eine Taste auf der Fernbedienung, um ihre Funktion zu sehen.</translation>
    </message>
    <message>
        <source>RemoteControlSetting</source>
        <translation>Fernbedienungseinstellungen</translation>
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
        <translation>Erweitert</translation>
    </message>
    <message>
        <source>Assistance</source>
        <translation>Assistance</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Explosure</source>
        <translation>Belichtung</translation>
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
        <translation>Helligkeit</translation>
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
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>AntiFlicker</source>
        <translation>Anti-Flimmern</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>HdmiOutput</source>
        <translation>HDMI-Ausgang</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Verbunden</translation>
    </message>
    <message>
        <source>NotConnected</source>
        <translation>Nicht verbunden</translation>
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
        <translation>Belichtungssperre</translation>
    </message>
    <message>
        <source>WhiteBalanceLock</source>
        <translation>Weißabgleichsperre</translation>
    </message>
    <message>
        <source>FocusLock</source>
        <translation>Fokussperre</translation>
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
        <translation>Seitenverhältnis</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>LiveStreaming</source>
        <translation>Livestream</translation>
    </message>
    <message>
        <source>Hotkey</source>
        <translation>Tastenkürzel</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Darstellung</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>Querformat 16:9</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>Hochformat 9:16</translation>
    </message>
    <message>
        <source>SegmentDuration</source>
        <translation>Segmentdauer</translation>
    </message>
    <message>
        <source>RecordQuality</source>
        <translation>Aufnahmequalität</translation>
    </message>
    <message>
        <source>ChangeFolder</source>
        <translation>Ordner ändern</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Auflösung</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>Bitrate</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>Wird geladen…</translation>
    </message>
    <message>
        <source>EnableHotkeys</source>
        <translation>Tastenkürzel</translation>
    </message>
    <message>
        <source>EnableGlobalHotkeys</source>
        <translation>Tastenkürzel in anderen Programmen</translation>
    </message>
    <message>
        <source>DownloadLog</source>
        <translation>Protokolle herunterladen</translation>
    </message>
    <message>
        <source>OpenLogFolder</source>
        <translation>Protokollordner öffnen</translation>
    </message>
    <message>
        <source>ThemeLight</source>
        <translation>Hell</translation>
    </message>
    <message>
        <source>ThemeDark</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>DownloadLinkApp</source>
        <translation>Begleit-App herunterladen</translation>
    </message>
    <message>
        <source>LinkAppDownloadFailedTip</source>
        <translation>Der Download-Link konnte nicht geöffnet werden. Bitte später erneut versuchen.</translation>
    </message>
    <message>
        <source>PermissionDenied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>NotEnoughDiskSpace</source>
        <translation>Nicht genug Speicherplatz</translation>
    </message>
    <message>
        <source>LogFolderNotFound</source>
        <translation>Protokollordner nicht gefunden</translation>
    </message>
    <message>
        <source>Min120</source>
        <translation>120 Min.</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>Verlustfrei</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Hoch</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>Mittel</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Niedrig</translation>
    </message>
    <message>
        <source>NewVersionFound</source>
        <translation>Neue Version</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>Installieren</translation>
    </message>
    <message>
        <source>FeedbackDescription</source>
        <translation>Problem beschreiben</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Telefonnummer</translation>
    </message>
    <message>
        <source>SerialNumber</source>
        <translation>Seriennummer</translation>
    </message>
    <message>
        <source>PurchaseChannel</source>
        <translation>Kaufort</translation>
    </message>
    <message>
        <source>AddPicture</source>
        <translation>Bild hinzufügen</translation>
    </message>
    <message>
        <source>SendDeviceDetails</source>
        <translation>Gerätedaten senden</translation>
    </message>
    <message>
        <source>SendLogs</source>
        <translation>Protokolle senden</translation>
    </message>
    <message>
        <source>SendCrashLogs</source>
        <translation>Absturzberichte senden</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>FeedbackSubmitSuccess</source>
        <translation>Feedback erhalten. Unser Support antwortet an Werktagen innerhalb von 24 Stunden.</translation>
    </message>
    <message>
        <source>SendFailed</source>
        <translation>Feedback konnte nicht gesendet werden</translation>
    </message>
    <message>
        <source>PleaseCheckNetwork</source>
        <translation>Kein Netzwerk</translation>
    </message>
    <message>
        <source>AudioMode</source>
        <translation>Audiomodus</translation>
    </message>
    <message>
        <source>AutoPowerOff</source>
        <translation>Automatisch ausschalten</translation>
    </message>
    <message>
        <source>AutoPrivacy</source>
        <translation>Automatische Privatsphäre</translation>
    </message>
    <message>
        <source>DeviceMode</source>
        <translation>Gerätemodus</translation>
    </message>
    <message>
        <source>EffectsRestore</source>
        <translation>Effekte zurücksetzen</translation>
    </message>
    <message>
        <source>FactoryReset</source>
        <translation>Werkseinstellungen</translation>
    </message>
    <message>
        <source>FactoryResetTips</source>
        <translation>Kamera auf Werkseinstellungen zurücksetzen? Ihre aktuellen Einstellungen gehen verloren.</translation>
    </message>
    <message>
        <source>IKnow</source>
        <translation>Verstanden</translation>
    </message>
    <message>
        <source>LowLight</source>
        <translation>Schwachlicht-Verbesserung</translation>
    </message>
    <message>
        <source>NetworkPerfLagTip</source>
        <translation>Die Netzwerkverbindung ist schwach; das Tracking kann verzögert sein.</translation>
    </message>
    <message>
        <source>PalmGesture</source>
        <translation>Handflächengeste</translation>
    </message>
    <message>
        <source>Stabilization</source>
        <translation>Stabilisierung</translation>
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
        <translation>Folgegeschwindigkeit</translation>
    </message>
    <message>
        <source>RollAxis</source>
        <translation>Rollen</translation>
    </message>
    <message>
        <source>ExitProtect</source>
        <translation>Schutz beim Beenden</translation>
    </message>
    <message>
        <source>AutoRotate</source>
        <translation>Automatisch drehen</translation>
    </message>
    <message>
        <source>CameraDirection</source>
        <translation>Videoausrichtung</translation>
    </message>
    <message>
        <source>UnionRemote</source>
        <translation>Fernbedienung koppeln</translation>
    </message>
    <message>
        <source>PresetPos</source>
        <translation>Presets</translation>
    </message>
    <message>
        <source>PowerOnPos</source>
        <translation>Position beim Einschalten</translation>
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
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Meter</source>
        <translation>Messung</translation>
    </message>
    <message>
        <source>FocusMode</source>
        <translation>Fokusmodus</translation>
    </message>
    <message>
        <source>WbFineTune</source>
        <translation>Weißabgleich-Feinabstimmung</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Durchschnitt</translation>
    </message>
    <message>
        <source>Central</source>
        <translation>Mitte</translation>
    </message>
    <message>
        <source>Spot</source>
        <translation>Spot</translation>
    </message>
    <message>
        <source>FaceFocus</source>
        <translation>Gesicht</translation>
    </message>
    <message>
        <source>CustomFocus</source>
        <translation>Ausgewählter Bereich</translation>
    </message>
    <message>
        <source>CenterFocus</source>
        <translation>Mitte</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Battery Light</translation>
    </message>
    <message>
        <source>LedIndicatorColor</source>
        <translation>Anzeigefarbe</translation>
    </message>
    <message>
        <source>TurnOffLedTips</source>
        <translation>Statusleuchte ausschalten?</translation>
    </message>
    <message>
        <source>ElectricEnoughContent</source>
        <translation>Bei zu wenig USB-Strom wird das Licht dunkler</translation>
    </message>
    <message>
        <source>FillLight</source>
        <translation>Fülllicht</translation>
    </message>
    <message>
        <source>LightMode</source>
        <translation>Lichtmodus</translation>
    </message>
    <message>
        <source>AmbientLight</source>
        <translation>Umgebungslicht</translation>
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
        <translation>Palette</translation>
    </message>
    <message>
        <source>FavoriteColors</source>
        <translation>Lieblingsfarben</translation>
    </message>
    <message>
        <source>Breathing</source>
        <translation>Atmen</translation>
    </message>
    <message>
        <source>PowerOnEffect</source>
        <translation>Lichteffekt beim Einschalten</translation>
    </message>
    <message>
        <source>FillLightFavoriteExistTips</source>
        <translation>Diese Farbe ist bereits ein Favorit</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Gelb</translation>
    </message>
    <message>
        <source>PowerOnWhenUsbConnect</source>
        <translation>Bei USB-Verbindung einschalten</translation>
    </message>
    <message>
        <source>ResetName</source>
        <translation>Namen zurücksetzen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>SingleClickSetOfPower</source>
        <translation>Einmal Ein/Aus-Taste drücken</translation>
    </message>
    <message>
        <source>TrackEverythingFrameSizeFailedTips</source>
        <translation>Der ausgewählte Bereich ist zu klein oder zu groß für das Tracking.</translation>
    </message>
    <message>
        <source>TrackEverythingGuideTips</source>
        <translation>Ziehen Sie einen Rahmen um das, was die Kamera verfolgen soll.</translation>
    </message>
    <message>
        <source>TrackEverythingLostExitTips</source>
        <translation>Das Ziel war zu lange verloren; das Tracking wurde beendet.</translation>
    </message>
    <message>
        <source>TrackEverythingSelectTargetFailedTips</source>
        <translation>Dieses Ziel konnte nicht ausgewählt werden. Bitte versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>TrackEverythingTargetLostTips</source>
        <translation>Ziel verloren, Suche läuft…</translation>
    </message>
    <message>
        <source>YesGesture</source>
        <translation>V-Geste</translation>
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
        <translation>Gedrückt halten, um mit dem Original zu vergleichen</translation>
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
        <translation>Originalansicht</translation>
    </message>
    <message>
        <source>ColorGradingPalette</source>
        <translation>Farbkorrektur</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAll</source>
        <translation>Alle zurücksetzen</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAllConfirm</source>
        <translation>Alle Farben auf ihre Standardwerte zurücksetzen?</translation>
    </message>
    <message>
        <source>ColorGradingReset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>ColorGradingFilter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>ColorGradingStrength</source>
        <translation>Stärke</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>HoldToCompare</source>
        <translation>Halten zum Vergleichen</translation>
    </message>
    <message>
        <source>ColorPick</source>
        <translation>Farbe auswählen</translation>
    </message>
    <message>
        <source>FirmwareUpgradeBatteryLow</source>
        <translation>Das Gerät kann nur bei einem Akkustand über 50% aktualisiert werden. Bitte laden Sie es zuerst auf.</translation>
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
        <translation>Keine SD-Karte</translation>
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
        <translation>Unbegrenzt</translation>
    </message>
    <message>
        <source>FPS</source>
        <translation>FPS</translation>
    </message>
    <message>
        <source>BuildInMic</source>
        <translation>Eingebautes Mikrofon</translation>
    </message>
    <message>
        <source>ExternalMic</source>
        <translation>Externes Mikrofon</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Mikrofon</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>Verstärkung</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>AutoGain</source>
        <translation>Automatische Verstärkung</translation>
    </message>
    <message>
        <source>SdRecording</source>
        <translation>Aufnahme auf SD-Karte</translation>
    </message>
    <message>
        <source>FrameRate</source>
        <translation>Bildrate</translation>
    </message>
    <message>
        <source>MaxFileLength</source>
        <translation>Maximale Dateilänge</translation>
    </message>
    <message>
        <source>StartRecording</source>
        <translation>Aufnahme starten</translation>
    </message>
    <message>
        <source>SdRecordNotAvailable</source>
        <translation>SD-Aufnahme ist im aktuellen Vorschauformat nicht möglich.</translation>
    </message>
    <message>
        <source>SdCard</source>
        <translation>SD-Karte</translation>
    </message>
    <message>
        <source>FirmwareUpgrade</source>
        <translation>Firmware-Update</translation>
    </message>
    <message>
        <source>Upgrading</source>
        <translation>Update läuft</translation>
    </message>
    <message>
        <source>UpgradeSuccess</source>
        <translation>Update erfolgreich</translation>
    </message>
    <message>
        <source>UpgradeFailed</source>
        <translation>Update fehlgeschlagen</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNoPackage</source>
        <translation>Für diese Kamera wurde kein Firmware-Paket gefunden. Prüfen Sie die Netzwerkverbindung und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeDisconnected</source>
        <translation>Die Verbindung zur Kamera wurde getrennt. Schließen Sie sie wieder an und starten Sie das Update erneut.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeFlasherFailed</source>
        <translation>Die Kamera hat die Firmware nicht übernommen. Lassen Sie sie angeschlossen und starten Sie das Update erneut.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNotFirmware</source>
        <translation>Diese Datei ist keine Firmware für diese Kamera; es wurde nichts geschrieben. Wählen Sie die Firmware-Datei für dieses Modell (oder laden Sie sie erneut herunter) und starten Sie das Update erneut.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeTimedOut</source>
        <translation>Zeitüberschreitung: Die Kamera antwortet nicht mehr. Trennen Sie sie, schließen Sie sie wieder an und starten Sie das Update erneut.</translation>
    </message>
    <message>
        <source>UpgradeTips</source>
        <translation>Lassen Sie die Kamera verbunden, bis das Update abgeschlossen ist.</translation>
    </message>
    <message>
        <source>OfflineUpgradeFile</source>
        <translation>Update aus Datei</translation>
    </message>
    <message>
        <source>OfflineUpgradeFolder</source>
        <translation>Update aus Paketordner</translation>
    </message>
    <message>
        <source>ContinueUpgrade</source>
        <translation>Trotzdem updaten</translation>
    </message>
    <message>
        <source>FirmwareUnsupportedTips</source>
        <translation>Diese Firmware ist für ein Modell, das dieses Programm nicht unterstützt (PID %1).</translation>
    </message>
    <message>
        <source>FirmwareModelChangeTips</source>
        <translation>Diese Firmware ist für ein anderes Modell (PID %1) als diese Kamera.</translation>
    </message>
    <message>
        <source>FirmwareWeakEvidenceTips</source>
        <translation>Der Inhalt der Datei bestätigt nicht, für welches Gerät sie bestimmt ist.</translation>
    </message>
    <message>
        <source>ChooseNetwork</source>
        <translation>Netzwerk auswählen</translation>
    </message>
    <message>
        <source>EnterPassword</source>
        <translation>Passwort für</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Verbindung wird hergestellt</translation>
    </message>
    <message>
        <source>Disconnecting</source>
        <translation>Wird getrennt</translation>
    </message>
    <message>
        <source>WirelessConnectFailed</source>
        <translation>Die Kamera konnte dem Netzwerk nicht beitreten</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation>verschlüsselt</translation>
    </message>
    <message>
        <source>UseNetwork</source>
        <translation>Netzwerk nutzen</translation>
    </message>
    <message>
        <source>WirelessReconnectFailedTip</source>
        <translation>Die Kamera konnte sich nicht erneut mit dem Netzwerk verbinden.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Konto</translation>
    </message>
    <message>
        <source>AddFoundNetCamera</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>AddPlatform</source>
        <translation>Plattform hinzufügen</translation>
    </message>
    <message>
        <source>AddWirelessDevice</source>
        <translation>Wi-Fi-Kamera hinzufügen</translation>
    </message>
    <message>
        <source>AllMute</source>
        <translation>Alle stumm</translation>
    </message>
    <message>
        <source>Already have an account? Sign in</source>
        <translation>Schon ein Konto? Anmelden</translation>
    </message>
    <message>
        <source>AreaClip</source>
        <translation>Bereich zuschneiden</translation>
    </message>
    <message>
        <source>AreaClipConvexTip</source>
        <translation>Zeichnen Sie einen konvexen Bereich: Alle Ecken müssen in dieselbe Richtung zeigen.</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>BalancedFirst</source>
        <translation>Ausgewogen</translation>
    </message>
    <message>
        <source>Beauty</source>
        <translation>Verschönern</translation>
    </message>
    <message>
        <source>By continuing you accept the</source>
        <translation>Wenn Sie fortfahren, akzeptieren Sie die</translation>
    </message>
    <message>
        <source>CameraDisconnectedText</source>
        <translation>Die Kamera ist getrennt. Schließen Sie sie erneut an oder verbinden Sie sie neu, um ihr Bild zu sehen.</translation>
    </message>
    <message>
        <source>CameraOccupiedText</source>
        <translation>Die Kamera wird von einer anderen Anwendung verwendet.</translation>
    </message>
    <message>
        <source>CameraUpgradingText</source>
        <translation>Die Firmware der Kamera wird aktualisiert; das Bild erscheint wieder, wenn das Update abgeschlossen ist.</translation>
    </message>
    <message>
        <source>Change e-mail address</source>
        <translation>E-Mail-Adresse ändern</translation>
    </message>
    <message>
        <source>Change mobile number</source>
        <translation>Handynummer ändern</translation>
    </message>
    <message>
        <source>Change password</source>
        <translation>Passwort ändern</translation>
    </message>
    <message>
        <source>Choose an avatar</source>
        <translation>Avatar auswählen</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Continue with Apple</source>
        <translation>Weiter mit Apple</translation>
    </message>
    <message>
        <source>Continue with Google</source>
        <translation>Weiter mit Google</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Create account</source>
        <translation>Konto erstellen</translation>
    </message>
    <message>
        <source>Create an account</source>
        <translation>Ein Konto erstellen</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>CustomThemePlaceholder</source>
        <translation>Thema in einer Zeile</translation>
    </message>
    <message>
        <source>CustomizedText</source>
        <translation>Angepasst</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>DeviceModel</source>
        <translation>Modell</translation>
    </message>
    <message>
        <source>DeviceZoomNear</source>
        <translation>Nah</translation>
    </message>
    <message>
        <source>DeviceZoomUnavailable</source>
        <translation>Geräte-Zoom ist bei der aktuellen Auflösung nicht verfügbar</translation>
    </message>
    <message>
        <source>DeviceZoomWide</source>
        <translation>Weit</translation>
    </message>
    <message>
        <source>E-mail address</source>
        <translation>E-Mail-Adresse</translation>
    </message>
    <message>
        <source>E-mail address: </source>
        <translation>E-Mail-Adresse: </translation>
    </message>
    <message>
        <source>E-mail code</source>
        <translation>E-Mail-Code</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Enter a valid e-mail address.</source>
        <translation>Geben Sie eine gültige E-Mail-Adresse ein.</translation>
    </message>
    <message>
        <source>Enter a valid mobile number.</source>
        <translation>Geben Sie eine gültige Handynummer ein.</translation>
    </message>
    <message>
        <source>Enter the same password twice, at most 40 characters.</source>
        <translation>Geben Sie zweimal dasselbe Passwort ein, höchstens 40 Zeichen.</translation>
    </message>
    <message>
        <source>Enter your password.</source>
        <translation>Geben Sie Ihr Passwort ein.</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>ExtraDescription</source>
        <translation>Sonstiges (optional)</translation>
    </message>
    <message>
        <source>Face</source>
        <translation>Gesicht</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>Weiblich</translation>
    </message>
    <message>
        <source>FirewallWarningText</source>
        <translation>Die Firewall blockiert die Verbindung zur Wi-Fi-Kamera. Lassen Sie VANTREL STUDIO in den Firewall-Einstellungen zu.</translation>
    </message>
    <message>
        <source>FirewallWarningTitle</source>
        <translation>Netzwerkzugriff blockiert</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>Passwort vergessen?</translation>
    </message>
    <message>
        <source>FoundNetCameraAddFailed</source>
        <translation>Verbindung fehlgeschlagen zu:</translation>
    </message>
    <message>
        <source>FoundNetCameras</source>
        <translation>Kameras in diesem Netzwerk</translation>
    </message>
    <message>
        <source>Generate</source>
        <translation>Erstellen</translation>
    </message>
    <message>
        <source>GeneratingScript</source>
        <translation>Skript wird geschrieben…</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Eingang</translation>
    </message>
    <message>
        <source>Inspiration</source>
        <translation>Inspiration</translation>
    </message>
    <message>
        <source>KeyAiFollow</source>
        <translation>AI-Tracking ein/aus</translation>
    </message>
    <message>
        <source>KeyCenter</source>
        <translation>Zentrieren</translation>
    </message>
    <message>
        <source>KeyDown</source>
        <translation>Nach unten schwenken</translation>
    </message>
    <message>
        <source>KeyLarge</source>
        <translation>Heranzoomen</translation>
    </message>
    <message>
        <source>KeyLeft</source>
        <translation>Nach links schwenken</translation>
    </message>
    <message>
        <source>KeyPresetPos</source>
        <translation>Preset-Position anfahren</translation>
    </message>
    <message>
        <source>KeyReduce</source>
        <translation>Herauszoomen</translation>
    </message>
    <message>
        <source>KeyRight</source>
        <translation>Nach rechts schwenken</translation>
    </message>
    <message>
        <source>KeySwitchDevice</source>
        <translation>Zu Kamera wechseln</translation>
    </message>
    <message>
        <source>KeyUp</source>
        <translation>Nach oben schwenken</translation>
    </message>
    <message>
        <source>LandscapeModeText</source>
        <translation>Das anfängliche Seitenverhältnis ist 16:9; es kann in den globalen Einstellungen geändert werden.</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>LiveErrorText</source>
        <translation>Livestream fehlgeschlagen. Bitte prüfen Sie Ihr Netzwerk oder die Livestream-Einstellungen.</translation>
    </message>
    <message>
        <source>LiveMode</source>
        <translation>Live-Modus</translation>
    </message>
    <message>
        <source>LiveText</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>LowLatencyFirst</source>
        <translation>Geringe Latenz</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>Männlich</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manuell</translation>
    </message>
    <message>
        <source>Me</source>
        <translation>Ich</translation>
    </message>
    <message>
        <source>Min1</source>
        <translation>1 Min.</translation>
    </message>
    <message>
        <source>Min10s</source>
        <translation>10 Sek.</translation>
    </message>
    <message>
        <source>Mobile number</source>
        <translation>Handynummer</translation>
    </message>
    <message>
        <source>Mobile number: </source>
        <translation>Handynummer: </translation>
    </message>
    <message>
        <source>MonitorUnavailable</source>
        <translation>Mithören ist über diesen Lautsprecher nicht möglich.</translation>
    </message>
    <message>
        <source>Monitoring</source>
        <translation>Mithören</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Mehr</translation>
    </message>
    <message>
        <source>BringForward</source>
        <translation>Eine Ebene nach vorne</translation>
    </message>
    <message>
        <source>SendBackward</source>
        <translation>Eine Ebene nach hinten</translation>
    </message>
    <message>
        <source>BringToFront</source>
        <translation>In den Vordergrund</translation>
    </message>
    <message>
        <source>SendToBack</source>
        <translation>In den Hintergrund</translation>
    </message>
    <message>
        <source>MultiView</source>
        <translation>Mehrfachansicht</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Stumm</translation>
    </message>
    <message>
        <source>MuteMode</source>
        <translation>Audio aus</translation>
    </message>
    <message>
        <source>NetDeviceConflictTips</source>
        <translation>Ein anderes Gerät unter %2 hat sich als Kamera „%1“ gemeldet, die unter %3 verbunden ist. Es wurde nicht verbunden.</translation>
    </message>
    <message>
        <source>NetDeviceConflictUntrustedTips</source>
        <translation>Ein anderes Gerät unter %2 hat sich als Kamera „%1“ gemeldet, die unter %3 verbunden ist. Es wurde nicht verbunden. Damit sich nur Ihre eigene Kamera als „%1“ verbinden kann, entfernen Sie die Kamera und fügen Sie sie erneut hinzu.</translation>
    </message>
    <message>
        <source>NetDeviceImpostorTips</source>
        <translation>Das Gerät unter %2 (%3) hat sich als gespeicherte Kamera „%1“ gemeldet, ist aber nicht diese Kamera. Es wurde nicht verbunden.</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Nie</translation>
    </message>
    <message>
        <source>New e-mail address</source>
        <translation>Neue E-Mail-Adresse</translation>
    </message>
    <message>
        <source>New mobile number</source>
        <translation>Neue Handynummer</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>Neues Passwort</translation>
    </message>
    <message>
        <source>New password again</source>
        <translation>Neues Passwort wiederholen</translation>
    </message>
    <message>
        <source>Nickname</source>
        <translation>Spitzname</translation>
    </message>
    <message>
        <source>NoFoundNetCameraTips</source>
        <translation>In diesem Netzwerk antwortet noch keine Kamera, die nicht schon hinzugefügt ist.</translation>
    </message>
    <message>
        <source>NoRemind</source>
        <translation>Nicht mehr erinnern</translation>
    </message>
    <message>
        <source>NoWirelessCandidateTips</source>
        <translation>Schließen Sie die Wi-Fi-Kamera über USB an: Sie erscheint dann hier, um ihr ein Netzwerk zuzuweisen.</translation>
    </message>
    <message>
        <source>NoiseReductionMode</source>
        <translation>Rauschunterdrückung</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Not specified</source>
        <translation>Keine Angabe</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Origin</source>
        <translation>Originalton</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Ausgang</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Password (at most 40 characters)</source>
        <translation>Passwort (höchstens 40 Zeichen)</translation>
    </message>
    <message>
        <source>Password again</source>
        <translation>Passwort wiederholen</translation>
    </message>
    <message>
        <source>PickupMode</source>
        <translation>Audio ein</translation>
    </message>
    <message>
        <source>PickupWithVideoMode</source>
        <translation>Video folgen</translation>
    </message>
    <message>
        <source>PortraitTracking</source>
        <translation>Personen-Tracking</translation>
    </message>
    <message>
        <source>PresetPosAdd</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>PresetPosCount</source>
        <translation>Presets %1 von %2</translation>
    </message>
    <message>
        <source>PresetPosDeleteTips</source>
        <translation>Preset %1 löschen?</translation>
    </message>
    <message>
        <source>PresetPosEmptyTips</source>
        <translation>Noch kein Preset: Richten Sie die Kamera aus und fügen Sie eines hinzu.</translation>
    </message>
    <message>
        <source>PreviewOpenFailedText</source>
        <translation>Das Kamerabild konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>Privatsphäre</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Datenschutzerklärung</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Profil</translation>
    </message>
    <message>
        <source>RecordButtonText</source>
        <translation>Aufnehmen</translation>
    </message>
    <message>
        <source>RecordFpsLimit</source>
        <translation>Aufnahme unterstützt bis zu 4K30FPS</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Refreshing</source>
        <translation>Wird aktualisiert…</translation>
    </message>
    <message>
        <source>Regenerate</source>
        <translation>Neu erstellen</translation>
    </message>
    <message>
        <source>Resend (%1 s)</source>
        <translation>Erneut senden (%1 s)</translation>
    </message>
    <message>
        <source>Reset password</source>
        <translation>Passwort zurücksetzen</translation>
    </message>
    <message>
        <source>RestartPC</source>
        <translation>Neu starten</translation>
    </message>
    <message>
        <source>RestartPCContext</source>
        <translation>Starten Sie die Anwendung neu, um die virtuelle Kamera zu verwenden.</translation>
    </message>
    <message>
        <source>RtmpName</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>RtmpUrl</source>
        <translation>Server-URL</translation>
    </message>
    <message>
        <source>SMS code</source>
        <translation>SMS-Code</translation>
    </message>
    <message>
        <source>Screenshot</source>
        <translation>Screenshot</translation>
    </message>
    <message>
        <source>SearchNetCameras</source>
        <translation>Erneut suchen</translation>
    </message>
    <message>
        <source>Send code</source>
        <translation>Code senden</translation>
    </message>
    <message>
        <source>ShowWifiSignalInfo</source>
        <translation>Wi-Fi-Signalinfo anzeigen</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>Sign out of this account on this computer?</source>
        <translation>Von diesem Konto auf diesem Computer abmelden?</translation>
    </message>
    <message>
        <source>Signed in with Apple</source>
        <translation>Mit Apple angemeldet</translation>
    </message>
    <message>
        <source>Signed in with Google</source>
        <translation>Mit Google angemeldet</translation>
    </message>
    <message>
        <source>SingleView</source>
        <translation>Einzelansicht</translation>
    </message>
    <message>
        <source>StabilityFirst</source>
        <translation>Stabilität</translation>
    </message>
    <message>
        <source>StartSdRecording</source>
        <translation>Aufnahme starten (SD-Karte)</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>StopRecord</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>StopVirCameraText</source>
        <translation>Möchten Sie diese Kamera wirklich nicht mehr als virtuelle Kamera bereitstellen?</translation>
    </message>
    <message>
        <source>StreamKey</source>
        <translation>Streamschlüssel</translation>
    </message>
    <message>
        <source>Terms of Service</source>
        <translation>Nutzungsbedingungen</translation>
    </message>
    <message>
        <source>The code has at least 4 characters.</source>
        <translation>Der Code hat mindestens 4 Zeichen.</translation>
    </message>
    <message>
        <source>Tracking</source>
        <translation>Tracking</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>Ton ein</translation>
    </message>
    <message>
        <source>UpgradeMode</source>
        <translation>Update-Modus</translation>
    </message>
    <message>
        <source>UpgradeModeTips</source>
        <translation>Diese Kamera ist im Update-Modus: Sie wartet auf neue Firmware und bietet bis zum Abschluss des Updates keine anderen Funktionen.</translation>
    </message>
    <message>
        <source>Verification code</source>
        <translation>Bestätigungscode</translation>
    </message>
    <message>
        <source>VirtualCamera</source>
        <translation>Virtuelle Kamera</translation>
    </message>
    <message>
        <source>VirtualCameraGuide</source>
        <translation>Erlauben Sie die Kameraerweiterung von %1 (%2).</translation>
    </message>
    <message>
        <source>WaitToAuthorize</source>
        <translation>Warten auf Autorisierung durch %1...</translation>
    </message>
    <message>
        <source>and the</source>
        <translation>und die</translation>
    </message>
    <message>
        <source>RemoteControlConnected</source>
        <translation>Eine Fernbedienung ist verbunden.</translation>
    </message>
    <message>
        <source>RemoteControlNotConnectedTip</source>
        <translation>Keine Fernbedienung verbunden. Stecken Sie ihren USB-Empfänger in diesen Computer.</translation>
    </message>
    <message>
        <source>PerfLevelGood</source>
        <translation>Gut</translation>
    </message>
    <message>
        <source>PerfLevelMid</source>
        <translation>Eingeschränkt</translation>
    </message>
    <message>
        <source>PerfLevelBad</source>
        <translation>Schlecht</translation>
    </message>
    <message>
        <source>PreviewConnectingText</source>
        <translation>Verbindung wird hergestellt…</translation>
    </message>
    <message>
        <source>PreviewUpgradeModeText</source>
        <translation>Diese Kamera ist im Upgrade-Modus und zeigt kein Bild, bis ihre Firmware installiert ist. Öffnen Sie „Geräte“, um sie zu aktualisieren.</translation>
    </message>
    <message>
        <source>WirelessKeyRefusedTips</source>
        <translation>Das Netzwerk „%1“ hat das Passwort abgelehnt. Prüfen Sie das Passwort (Zeichen und Groß-/Kleinschreibung wie am Router) und versuchen Sie es erneut, oder brechen Sie ab und nutzen Sie die Kamera über USB.</translation>
    </message>
    <message>
        <source>WirelessNeverJoinedTips</source>
        <translation>Die Kamera hat das Passwort übernommen, sich aber nicht rechtzeitig mit „%1“ verbunden. Bringen Sie die Kamera näher an den Router und prüfen Sie, ob das Netzwerk eingeschaltet ist; versuchen Sie es dann erneut, oder brechen Sie ab und nutzen Sie die Kamera über USB.</translation>
    </message>
    <message>
        <source>LiveReconnectingText</source>
        <translation>Verbindung verloren. Neuer Verbindungsversuch (%1 von %2)…</translation>
    </message>
    <message>
        <source>LiveReconnectFailedText</source>
        <translation>Der Livestream wurde beendet: Die Verbindung konnte nicht wiederhergestellt werden. Prüfen Sie Ihr Netzwerk und den Server und starten Sie ihn dann erneut.</translation>
    </message>
    <message>
        <source>PreviewNoVideoText</source>
        <translation>%1 ist angeschlossen, liefert aber kein Video. Schließen Sie die Kamera erneut an; zeigt sie dann noch kein Bild, prüfen Sie, ob ein anderes Programm sie verwendet.</translation>
    </message>
</context>
</TS>
