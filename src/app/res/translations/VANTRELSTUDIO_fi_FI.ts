<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fil_PH">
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
        <translation>Baligtarin</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>Salamin</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>I-record</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Mga Setting</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Kanselahin</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Kumpirmahin</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Wika</translation>
    </message>
    <message>
        <source>Min60</source>
        <translation>60 minuto</translation>
    </message>
    <message>
        <source>Min30</source>
        <translation>30 minuto</translation>
    </message>
    <message>
        <source>TooltipMiniLayout</source>
        <translation>Compact na Layout</translation>
    </message>
    <message>
        <source>TooltipOpenPreviewWindow</source>
        <translation>Buksan ang Hiwalay na Preview Window</translation>
    </message>
    <message>
        <source>TooltipExitPreviewWindow</source>
        <translation>Isara ang Hiwalay na Preview Window</translation>
    </message>
    <message>
        <source>TooltipGlobalSettings</source>
        <translation>Mga Pandaigdigang Setting</translation>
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
        <translation>Pangalan ng device</translation>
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
        <translation>I-upgrade</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Mga Device</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Mga Device</translation>
    </message>
    <message>
        <source>RemoteControl</source>
        <translation>Remote control</translation>
    </message>
    <message>
        <source>NoDeviceTips</source>
        <translation>Wala pang camera. Magsaksak ng camera sa USB o magdagdag ng Wi-Fi camera.</translation>
    </message>
    <message>
        <source>SwitchConnection</source>
        <translation>Lumipat sa pagitan ng USB at Wi-Fi</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Ikonekta muli</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Idiskonekta</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Alisin</translation>
    </message>
    <message>
        <source>CopySuccess</source>
        <translation>Nakopya</translation>
    </message>
    <message>
        <source>ConnectionStatus</source>
        <translation>Koneksyon</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>WirelessConnected</source>
        <translation>Nakakonekta sa Wi-Fi</translation>
    </message>
    <message>
        <source>UsbConnected</source>
        <translation>Nakakonekta ang USB</translation>
    </message>
    <message>
        <source>UsbConnectedTips</source>
        <translation>Nakakonekta na rin ang camera sa USB. Gamitin ang USB connection?</translation>
    </message>
    <message>
        <source>UseUsb</source>
        <translation>Gamitin ang USB</translation>
    </message>
    <message>
        <source>KeepWireless</source>
        <translation>Manatili sa Wi-Fi</translation>
    </message>
    <message>
        <source>UsbNotConnectedTips</source>
        <translation>Ikonekta ang camera gamit ang USB cable, pagkatapos ay lumipat muli.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ConnectWirelessDevice</source>
        <translation>Ikonekta ang wireless na camera</translation>
    </message>
    <message>
        <source>ConnectWirelessDeviceTips</source>
        <translation>Gumagana ang camera na ito sa Wi-Fi. I-set up ang Wi-Fi connection nito para magamit ito nang walang cable.</translation>
    </message>
    <message>
        <source>ResetFailed</source>
        <translation>Nabigo ang pag-reset</translation>
    </message>
    <message>
        <source>ResetSuccess</source>
        <translation>Naibalik sa factory settings</translation>
    </message>
    <message>
        <source>ResetRestartTips</source>
        <translation>Magre-restart na ang camera.</translation>
    </message>
    <message>
        <source>KeyMapping</source>
        <translation>Key mapping</translation>
    </message>
    <message>
        <source>KeyMappingTips</source>
        <translation>Pindutin ang isang key sa remote para makita kung ano ang ginagawa nito.</translation>
    </message>
    <message>
        <source>RemoteControlSetting</source>
        <translation>Mga setting ng remote control</translation>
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
        <translation>Advanced</translation>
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
        <translation>Exposure</translation>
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
        <translation>Liwanag</translation>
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
        <translation>Anti-flicker</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>HdmiOutput</source>
        <translation>HDMI Output</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Nakakonekta</translation>
    </message>
    <message>
        <source>NotConnected</source>
        <translation>Hindi Nakakonekta</translation>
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
        <translation>Exposure Lock</translation>
    </message>
    <message>
        <source>WhiteBalanceLock</source>
        <translation>White Balance Lock</translation>
    </message>
    <message>
        <source>FocusLock</source>
        <translation>Focus Lock</translation>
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
        <translation>Aspect ratio</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Pag-record</translation>
    </message>
    <message>
        <source>LiveStreaming</source>
        <translation>Live stream</translation>
    </message>
    <message>
        <source>Hotkey</source>
        <translation>Mga Hotkey</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Tungkol sa</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>Landscape 16:9</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>Portrait 9:16</translation>
    </message>
    <message>
        <source>SegmentDuration</source>
        <translation>Haba ng segment</translation>
    </message>
    <message>
        <source>RecordQuality</source>
        <translation>Kalidad ng pag-record</translation>
    </message>
    <message>
        <source>ChangeFolder</source>
        <translation>Palitan ang folder</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>Bitrate</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>Naglo-load…</translation>
    </message>
    <message>
        <source>EnableHotkeys</source>
        <translation>Mga hotkey sa keyboard</translation>
    </message>
    <message>
        <source>EnableGlobalHotkeys</source>
        <translation>Mga hotkey sa ibang application</translation>
    </message>
    <message>
        <source>DownloadLog</source>
        <translation>I-download ang mga log</translation>
    </message>
    <message>
        <source>OpenLogFolder</source>
        <translation>Buksan ang log folder</translation>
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
        <translation>I-download ang kasamang app</translation>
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
        <translation>120 minuto</translation>
    </message>
    <message>
        <source>Min15</source>
        <translation>15 minuto</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>Lossless</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Mataas</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>Katamtaman</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Mababa</translation>
    </message>
    <message>
        <source>NewVersionFound</source>
        <translation>Bagong bersyon</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Mamaya</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>I-install</translation>
    </message>
    <message>
        <source>FeedbackDescription</source>
        <translation>Ilarawan ang problema</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>SendDeviceDetails</source>
        <translation>Ipadala ang detalye ng device</translation>
    </message>
    <message>
        <source>SendLogs</source>
        <translation>Ipadala ang mga log</translation>
    </message>
    <message>
        <source>SendCrashLogs</source>
        <translation>Ipadala ang mga crash report</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>Isumite</translation>
    </message>
    <message>
        <source>FeedbackSubmitSuccess</source>
        <translation>Feedback received. Our support team will reply within 24 hours on business days.</translation>
    </message>
    <message>
        <source>SendFailed</source>
        <translation>Hindi naipadala ang feedback</translation>
    </message>
    <message>
        <source>PleaseCheckNetwork</source>
        <translation>Walang network</translation>
    </message>
    <message>
        <source>AudioMode</source>
        <translation>Audio Mode</translation>
    </message>
    <message>
        <source>AutoPowerOff</source>
        <translation>Awtomatikong Pag-off</translation>
    </message>
    <message>
        <source>AutoPrivacy</source>
        <translation>Awtomatikong Privacy</translation>
    </message>
    <message>
        <source>DeviceMode</source>
        <translation>Device Mode</translation>
    </message>
    <message>
        <source>EffectsRestore</source>
        <translation>Ibalik ang Effects</translation>
    </message>
    <message>
        <source>FactoryReset</source>
        <translation>Factory Reset</translation>
    </message>
    <message>
        <source>FactoryResetTips</source>
        <translation>Ibalik ang camera sa factory settings nito? Mawawala ang kasalukuyang settings nito.</translation>
    </message>
    <message>
        <source>IKnow</source>
        <translation>Sige</translation>
    </message>
    <message>
        <source>LowLight</source>
        <translation>Pagpapaganda sa Madilim</translation>
    </message>
    <message>
        <source>NetworkPerfLagTip</source>
        <translation>Mahina ang koneksyon sa network; maaaring bumagal ang tracking.</translation>
    </message>
    <message>
        <source>PalmGesture</source>
        <translation>Palm Gesture</translation>
    </message>
    <message>
        <source>Stabilization</source>
        <translation>Stabilization</translation>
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
        <translation>Bilis ng Pagsunod</translation>
    </message>
    <message>
        <source>RollAxis</source>
        <translation>Roll</translation>
    </message>
    <message>
        <source>ExitProtect</source>
        <translation>Proteksyon sa Paglabas</translation>
    </message>
    <message>
        <source>AutoRotate</source>
        <translation>Awtomatikong Pag-ikot</translation>
    </message>
    <message>
        <source>CameraDirection</source>
        <translation>Direksyon ng Video</translation>
    </message>
    <message>
        <source>UnionRemote</source>
        <translation>I-pair ang Remote</translation>
    </message>
    <message>
        <source>PresetPos</source>
        <translation>Mga Preset</translation>
    </message>
    <message>
        <source>PowerOnPos</source>
        <translation>Posisyon sa Pag-on</translation>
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
        <translation>I-clear</translation>
    </message>
    <message>
        <source>Meter</source>
        <translation>Metering</translation>
    </message>
    <message>
        <source>FocusMode</source>
        <translation>Focus Mode</translation>
    </message>
    <message>
        <source>WbFineTune</source>
        <translation>Fine Tune ng White Balance</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Average</translation>
    </message>
    <message>
        <source>Central</source>
        <translation>Gitna</translation>
    </message>
    <message>
        <source>Spot</source>
        <translation>Spot</translation>
    </message>
    <message>
        <source>FaceFocus</source>
        <translation>Mukha</translation>
    </message>
    <message>
        <source>CustomFocus</source>
        <translation>Piniling Area</translation>
    </message>
    <message>
        <source>CenterFocus</source>
        <translation>Gitna</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Battery Light</translation>
    </message>
    <message>
        <source>LedIndicatorColor</source>
        <translation>Kulay ng Indicator</translation>
    </message>
    <message>
        <source>TurnOffLedTips</source>
        <translation>I-off ang status light?</translation>
    </message>
    <message>
        <source>ElectricEnoughContent</source>
        <translation>Kapag kulang ang power ng USB, hihina ang liwanag ng ilaw</translation>
    </message>
    <message>
        <source>FillLight</source>
        <translation>Fill Light</translation>
    </message>
    <message>
        <source>LightMode</source>
        <translation>Light Mode</translation>
    </message>
    <message>
        <source>AmbientLight</source>
        <translation>Ambient na Ilaw</translation>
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
        <translation>Mga Paboritong Kulay</translation>
    </message>
    <message>
        <source>Breathing</source>
        <translation>Paghinga</translation>
    </message>
    <message>
        <source>PowerOnEffect</source>
        <translation>Light Effect sa Pag-on</translation>
    </message>
    <message>
        <source>FillLightFavoriteExistTips</source>
        <translation>Paborito na ang kulay na ito</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Asul</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Berde</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Pula</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Dilaw</translation>
    </message>
    <message>
        <source>PowerOnWhenUsbConnect</source>
        <translation>I-on Kapag Nakakonekta ang USB</translation>
    </message>
    <message>
        <source>ResetName</source>
        <translation>I-reset ang Pangalan</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>I-save</translation>
    </message>
    <message>
        <source>SingleClickSetOfPower</source>
        <translation>Isang Pindot sa Power Button</translation>
    </message>
    <message>
        <source>TrackEverythingFrameSizeFailedTips</source>
        <translation>Masyadong maliit o masyadong malaki ang piniling area para ma-track.</translation>
    </message>
    <message>
        <source>TrackEverythingGuideTips</source>
        <translation>Gumuhit ng kahon sa paligid ng gusto mong i-track ng camera.</translation>
    </message>
    <message>
        <source>TrackEverythingLostExitTips</source>
        <translation>Masyadong matagal nawala ang target; natapos na ang tracking.</translation>
    </message>
    <message>
        <source>TrackEverythingSelectTargetFailedTips</source>
        <translation>Hindi mapili ang target na iyon. Pakisubukang muli.</translation>
    </message>
    <message>
        <source>TrackEverythingTargetLostTips</source>
        <translation>Nawala ang target, hinahanap…</translation>
    </message>
    <message>
        <source>YesGesture</source>
        <translation>V Gesture</translation>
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
        <translation>Pindutin nang matagal para ikumpara sa orihinal</translation>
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
        <translation>Orihinal na View</translation>
    </message>
    <message>
        <source>ColorGradingPalette</source>
        <translation>Color Grading</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAll</source>
        <translation>Ibalik Lahat</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAllConfirm</source>
        <translation>Ibalik ang bawat kulay sa default nito?</translation>
    </message>
    <message>
        <source>ColorGradingReset</source>
        <translation>I-reset</translation>
    </message>
    <message>
        <source>ColorGradingFilter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>ColorGradingStrength</source>
        <translation>Lakas</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>HoldToCompare</source>
        <translation>Pindutin para Ikumpara</translation>
    </message>
    <message>
        <source>ColorPick</source>
        <translation>Pumili ng kulay</translation>
    </message>
    <message>
        <source>FirmwareUpgradeBatteryLow</source>
        <translation>Maaari lang i-upgrade ang device kapag lampas 50% ang baterya. Paki-charge muna ito.</translation>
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
        <translation>Walang SD Card</translation>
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
        <translation>Walang Limitasyon</translation>
    </message>
    <message>
        <source>FPS</source>
        <translation>FPS</translation>
    </message>
    <message>
        <source>BuildInMic</source>
        <translation>Built-in na mikropono</translation>
    </message>
    <message>
        <source>ExternalMic</source>
        <translation>External na mikropono</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Mikropono</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>Gain</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>AutoGain</source>
        <translation>Awtomatikong gain</translation>
    </message>
    <message>
        <source>SdRecording</source>
        <translation>Pag-record sa SD card</translation>
    </message>
    <message>
        <source>FrameRate</source>
        <translation>Frame rate</translation>
    </message>
    <message>
        <source>MaxFileLength</source>
        <translation>Pinakamahabang haba ng file</translation>
    </message>
    <message>
        <source>StartRecording</source>
        <translation>Simulan ang pag-record</translation>
    </message>
    <message>
        <source>SdRecordNotAvailable</source>
        <translation>Hindi posible ang pag-record sa SD sa kasalukuyang preview format.</translation>
    </message>
    <message>
        <source>SdCard</source>
        <translation>SD card</translation>
    </message>
    <message>
        <source>FirmwareUpgrade</source>
        <translation>Upgrade ng firmware</translation>
    </message>
    <message>
        <source>Upgrading</source>
        <translation>Nag-a-upgrade</translation>
    </message>
    <message>
        <source>UpgradeSuccess</source>
        <translation>Matagumpay ang upgrade</translation>
    </message>
    <message>
        <source>UpgradeFailed</source>
        <translation>Nabigo ang upgrade</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNoPackage</source>
        <translation>Walang nahanap na firmware package para sa camera na ito. Suriin ang koneksyon sa network, pagkatapos ay subukang muli.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeDisconnected</source>
        <translation>Nadiskonekta ang camera. Isaksak itong muli, pagkatapos ay simulan muli ang upgrade.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeFlasherFailed</source>
        <translation>Hindi tinanggap ng camera ang firmware. Panatilihin itong nakasaksak at simulan muli ang upgrade.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNotFirmware</source>
        <translation>Ang file na ito ay hindi firmware para sa camera na ito; walang naisulat. Piliin ang firmware file para sa modelong ito (o i-download itong muli), saka simulan muli ang upgrade.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeTimedOut</source>
        <translation>Nag-time out: tumigil sa pagsagot ang camera. Tanggalin ito, isaksak muli, pagkatapos ay simulan muli ang upgrade.</translation>
    </message>
    <message>
        <source>UpgradeTips</source>
        <translation>Panatilihing nakakonekta ang camera hanggang matapos ang upgrade.</translation>
    </message>
    <message>
        <source>OfflineUpgradeFile</source>
        <translation>Mag-upgrade mula sa file</translation>
    </message>
    <message>
        <source>OfflineUpgradeFolder</source>
        <translation>Mag-upgrade mula sa package folder</translation>
    </message>
    <message>
        <source>ContinueUpgrade</source>
        <translation>I-upgrade pa rin</translation>
    </message>
    <message>
        <source>FirmwareUnsupportedTips</source>
        <translation>Ang firmware na ito ay para sa modelong hindi sinusuportahan ng program na ito (PID %1).</translation>
    </message>
    <message>
        <source>FirmwareModelChangeTips</source>
        <translation>Ang firmware na ito ay para sa ibang modelo (PID %1), hindi sa camera na ito.</translation>
    </message>
    <message>
        <source>FirmwareWeakEvidenceTips</source>
        <translation>Hindi kinukumpirma ng laman ng file kung para saan ito.</translation>
    </message>
    <message>
        <source>ChooseNetwork</source>
        <translation>Pumili ng network</translation>
    </message>
    <message>
        <source>EnterPassword</source>
        <translation>Password para sa</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Ikonekta</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Kumokonekta</translation>
    </message>
    <message>
        <source>Disconnecting</source>
        <translation>Dinidiskonekta</translation>
    </message>
    <message>
        <source>WirelessConnectFailed</source>
        <translation>Hindi makasali ang camera sa network</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Subukang muli</translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation>naka-encrypt</translation>
    </message>
    <message>
        <source>UseNetwork</source>
        <translation>Gamitin ang network</translation>
    </message>
    <message>
        <source>WirelessReconnectFailedTip</source>
        <translation>Hindi makakonekta muli ang camera sa network.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Isara</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>AddFoundNetCamera</source>
        <translation>Idagdag</translation>
    </message>
    <message>
        <source>AddPicture</source>
        <translation>Magdagdag ng larawan</translation>
    </message>
    <message>
        <source>AddPlatform</source>
        <translation>Magdagdag ng platform</translation>
    </message>
    <message>
        <source>AddWirelessDevice</source>
        <translation>Magdagdag ng Wi-Fi camera</translation>
    </message>
    <message>
        <source>AllMute</source>
        <translation>I-mute Lahat</translation>
    </message>
    <message>
        <source>Already have an account? Sign in</source>
        <translation>May account na? Mag-sign in</translation>
    </message>
    <message>
        <source>AreaClip</source>
        <translation>I-crop ang area</translation>
    </message>
    <message>
        <source>AreaClipConvexTip</source>
        <translation>Gumuhit ng convex na area: dapat lumiko sa parehong direksyon ang bawat sulok.</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Bumalik</translation>
    </message>
    <message>
        <source>BalancedFirst</source>
        <translation>Balanse</translation>
    </message>
    <message>
        <source>Beauty</source>
        <translation>Beauty</translation>
    </message>
    <message>
        <source>By continuing you accept the</source>
        <translation>Sa pagpapatuloy, tinatanggap mo ang</translation>
    </message>
    <message>
        <source>CameraDisconnectedText</source>
        <translation>Nadiskonekta ang camera. Isaksak ito muli o ikonekta muli para makita ang larawan nito.</translation>
    </message>
    <message>
        <source>CameraOccupiedText</source>
        <translation>Ginagamit ng ibang application ang camera.</translation>
    </message>
    <message>
        <source>CameraUpgradingText</source>
        <translation>Ina-upgrade ang firmware ng camera; babalik ang larawan nito kapag tapos na ang upgrade.</translation>
    </message>
    <message>
        <source>Change e-mail address</source>
        <translation>Palitan ang e-mail address</translation>
    </message>
    <message>
        <source>Change mobile number</source>
        <translation>Palitan ang mobile number</translation>
    </message>
    <message>
        <source>Change password</source>
        <translation>Palitan ang password</translation>
    </message>
    <message>
        <source>Choose an avatar</source>
        <translation>Pumili ng avatar</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Magpatuloy</translation>
    </message>
    <message>
        <source>Continue with Apple</source>
        <translation>Magpatuloy gamit ang Apple</translation>
    </message>
    <message>
        <source>Continue with Google</source>
        <translation>Magpatuloy gamit ang Google</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopyahin</translation>
    </message>
    <message>
        <source>Create account</source>
        <translation>Gumawa ng account</translation>
    </message>
    <message>
        <source>Create an account</source>
        <translation>Gumawa ng account</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>CustomThemePlaceholder</source>
        <translation>Tema sa isang linya</translation>
    </message>
    <message>
        <source>CustomizedText</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Burahin</translation>
    </message>
    <message>
        <source>DeviceModel</source>
        <translation>Modelo</translation>
    </message>
    <message>
        <source>DeviceZoomNear</source>
        <translation>Malapit</translation>
    </message>
    <message>
        <source>DeviceZoomUnavailable</source>
        <translation>Hindi available ang zoom ng device sa kasalukuyang resolution</translation>
    </message>
    <message>
        <source>DeviceZoomWide</source>
        <translation>Malawak</translation>
    </message>
    <message>
        <source>E-mail address</source>
        <translation>E-mail address</translation>
    </message>
    <message>
        <source>E-mail address: </source>
        <translation>E-mail address: </translation>
    </message>
    <message>
        <source>E-mail code</source>
        <translation>Code sa e-mail</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>I-edit</translation>
    </message>
    <message>
        <source>Enter a valid e-mail address.</source>
        <translation>Maglagay ng wastong e-mail address.</translation>
    </message>
    <message>
        <source>Enter a valid mobile number.</source>
        <translation>Maglagay ng wastong mobile number.</translation>
    </message>
    <message>
        <source>Enter the same password twice, at most 40 characters.</source>
        <translation>Ilagay ang parehong password nang dalawang beses, hanggang 40 character.</translation>
    </message>
    <message>
        <source>Enter your password.</source>
        <translation>Ilagay ang iyong password.</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>I-export</translation>
    </message>
    <message>
        <source>ExtraDescription</source>
        <translation>Iba pa (opsyonal)</translation>
    </message>
    <message>
        <source>Face</source>
        <translation>Mukha</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>Babae</translation>
    </message>
    <message>
        <source>FirewallWarningText</source>
        <translation>Hinaharangan ng firewall ang koneksyon sa Wi-Fi camera. Payagan ang VANTREL STUDIO sa mga setting ng firewall.</translation>
    </message>
    <message>
        <source>FirewallWarningTitle</source>
        <translation>Naharang ang access sa network</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>Nakalimutan ang password?</translation>
    </message>
    <message>
        <source>FoundNetCameraAddFailed</source>
        <translation>Hindi makakonekta sa:</translation>
    </message>
    <message>
        <source>FoundNetCameras</source>
        <translation>Mga camera sa network na ito</translation>
    </message>
    <message>
        <source>Generate</source>
        <translation>Bumuo</translation>
    </message>
    <message>
        <source>GeneratingScript</source>
        <translation>Isinusulat ang iyong script…</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>Inspiration</source>
        <translation>Inspirasyon</translation>
    </message>
    <message>
        <source>KeyAiFollow</source>
        <translation>I-on/i-off ang AI tracking</translation>
    </message>
    <message>
        <source>KeyCenter</source>
        <translation>Gitna</translation>
    </message>
    <message>
        <source>KeyDown</source>
        <translation>Ibaling pababa</translation>
    </message>
    <message>
        <source>KeyLarge</source>
        <translation>Mag-zoom in</translation>
    </message>
    <message>
        <source>KeyLeft</source>
        <translation>Ibaling pakaliwa</translation>
    </message>
    <message>
        <source>KeyPresetPos</source>
        <translation>Pumunta sa preset na posisyon</translation>
    </message>
    <message>
        <source>KeyReduce</source>
        <translation>Mag-zoom out</translation>
    </message>
    <message>
        <source>KeyRight</source>
        <translation>Ibaling pakanan</translation>
    </message>
    <message>
        <source>KeySwitchDevice</source>
        <translation>Lumipat sa camera</translation>
    </message>
    <message>
        <source>KeyUp</source>
        <translation>Ibaling pataas</translation>
    </message>
    <message>
        <source>LandscapeModeText</source>
        <translation>16:9 ang paunang aspect ratio; mapapalitan ito sa mga pandaigdigang setting.</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>LiveErrorText</source>
        <translation>Nabigo ang live stream. Pakisuri ang iyong network o ang configuration ng stream.</translation>
    </message>
    <message>
        <source>LiveMode</source>
        <translation>Live Mode</translation>
    </message>
    <message>
        <source>LiveText</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>LowLatencyFirst</source>
        <translation>Mababang Latency</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>Lalaki</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>Me</source>
        <translation>Ako</translation>
    </message>
    <message>
        <source>Min1</source>
        <translation>1 minuto</translation>
    </message>
    <message>
        <source>Min10s</source>
        <translation>10 segundo</translation>
    </message>
    <message>
        <source>Mobile number</source>
        <translation>Mobile number</translation>
    </message>
    <message>
        <source>Mobile number: </source>
        <translation>Mobile number: </translation>
    </message>
    <message>
        <source>MonitorUnavailable</source>
        <translation>Hindi mape-play ang monitoring sa speaker na ito.</translation>
    </message>
    <message>
        <source>Monitoring</source>
        <translation>Monitoring</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Higit pa</translation>
    </message>
    <message>
        <source>BringForward</source>
        <translation>Dalhin pasulong</translation>
    </message>
    <message>
        <source>SendBackward</source>
        <translation>Ipadala paatras</translation>
    </message>
    <message>
        <source>BringToFront</source>
        <translation>Dalhin sa pinakaharap</translation>
    </message>
    <message>
        <source>SendToBack</source>
        <translation>Ipadala sa pinakalikod</translation>
    </message>
    <message>
        <source>MultiView</source>
        <translation>Multi view</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>I-mute</translation>
    </message>
    <message>
        <source>MuteMode</source>
        <translation>Naka-off ang Audio</translation>
    </message>
    <message>
        <source>NetDeviceConflictTips</source>
        <translation>May ibang device sa %2 na sumagot bilang camera na “%1”, na nakakonekta sa %3. Hindi ito ikinonekta.</translation>
    </message>
    <message>
        <source>NetDeviceConflictUntrustedTips</source>
        <translation>Isa pang device sa %2 ang sumagot bilang camera na “%1”, na nakakonekta sa %3. Hindi ito ikinonekta. Para ang sarili mong camera lang ang makakonekta bilang “%1”, alisin ang camera at idagdag itong muli.</translation>
    </message>
    <message>
        <source>NetDeviceImpostorTips</source>
        <translation>Ang device sa %2 (%3) ay sumagot bilang naka-save na camera na “%1”, pero hindi ito ang camera na iyon. Hindi ito ikinonekta.</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Hindi kailanman</translation>
    </message>
    <message>
        <source>New e-mail address</source>
        <translation>Bagong e-mail address</translation>
    </message>
    <message>
        <source>New mobile number</source>
        <translation>Bagong mobile number</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>Bagong password</translation>
    </message>
    <message>
        <source>New password again</source>
        <translation>Ulitin ang bagong password</translation>
    </message>
    <message>
        <source>Nickname</source>
        <translation>Palayaw</translation>
    </message>
    <message>
        <source>NoFoundNetCameraTips</source>
        <translation>Wala pang bagong camera na sumasagot sa network na ito.</translation>
    </message>
    <message>
        <source>NoRemind</source>
        <translation>Huwag nang ipaalala</translation>
    </message>
    <message>
        <source>NoWirelessCandidateTips</source>
        <translation>Isaksak ang Wi-Fi camera sa USB: lalabas ito rito para mabigyan ng network.</translation>
    </message>
    <message>
        <source>NoiseReductionMode</source>
        <translation>Noise Reduction</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Wala</translation>
    </message>
    <message>
        <source>Not specified</source>
        <translation>Hindi tinukoy</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>Naka-off</translation>
    </message>
    <message>
        <source>Origin</source>
        <translation>Orihinal na tunog</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Password (at most 40 characters)</source>
        <translation>Password (hanggang 40 character)</translation>
    </message>
    <message>
        <source>Password again</source>
        <translation>Ulitin ang password</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Numero ng telepono</translation>
    </message>
    <message>
        <source>PickupMode</source>
        <translation>Naka-on ang Audio</translation>
    </message>
    <message>
        <source>PickupWithVideoMode</source>
        <translation>Sundan ang Video</translation>
    </message>
    <message>
        <source>PortraitTracking</source>
        <translation>Human Tracking</translation>
    </message>
    <message>
        <source>PresetPosAdd</source>
        <translation>Idagdag</translation>
    </message>
    <message>
        <source>PresetPosCount</source>
        <translation>Mga preset %1 sa %2</translation>
    </message>
    <message>
        <source>PresetPosDeleteTips</source>
        <translation>Burahin ang preset %1?</translation>
    </message>
    <message>
        <source>PresetPosEmptyTips</source>
        <translation>Wala pang preset: itutok ang camera at magdagdag ng isa.</translation>
    </message>
    <message>
        <source>PreviewOpenFailedText</source>
        <translation>Hindi mabuksan ang larawan ng camera.</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>Privacy</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Patakaran sa Privacy</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>PurchaseChannel</source>
        <translation>Saan binili</translation>
    </message>
    <message>
        <source>RecordButtonText</source>
        <translation>I-record</translation>
    </message>
    <message>
        <source>RecordFpsLimit</source>
        <translation>Sinusuportahan ng pag-record hanggang 4K30FPS</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>I-refresh</translation>
    </message>
    <message>
        <source>Refreshing</source>
        <translation>Nire-refresh…</translation>
    </message>
    <message>
        <source>Regenerate</source>
        <translation>Bumuo muli</translation>
    </message>
    <message>
        <source>Resend (%1 s)</source>
        <translation>Ipadala muli (%1 s)</translation>
    </message>
    <message>
        <source>Reset password</source>
        <translation>I-reset ang password</translation>
    </message>
    <message>
        <source>RestartPC</source>
        <translation>I-restart</translation>
    </message>
    <message>
        <source>RestartPCContext</source>
        <translation>I-restart ang application para magamit ang virtual camera.</translation>
    </message>
    <message>
        <source>RtmpName</source>
        <translation>Pangalan</translation>
    </message>
    <message>
        <source>RtmpUrl</source>
        <translation>URL ng server</translation>
    </message>
    <message>
        <source>SMS code</source>
        <translation>SMS code</translation>
    </message>
    <message>
        <source>Screenshot</source>
        <translation>Screenshot</translation>
    </message>
    <message>
        <source>SearchNetCameras</source>
        <translation>Maghanap muli</translation>
    </message>
    <message>
        <source>Send code</source>
        <translation>Ipadala ang code</translation>
    </message>
    <message>
        <source>SerialNumber</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>ShowWifiSignalInfo</source>
        <translation>Ipakita ang Impormasyon ng Wi-Fi Signal</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Mag-sign in</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Mag-sign out</translation>
    </message>
    <message>
        <source>Sign out of this account on this computer?</source>
        <translation>Mag-sign out sa account na ito sa computer na ito?</translation>
    </message>
    <message>
        <source>Signed in with Apple</source>
        <translation>Naka-sign in gamit ang Apple</translation>
    </message>
    <message>
        <source>Signed in with Google</source>
        <translation>Naka-sign in gamit ang Google</translation>
    </message>
    <message>
        <source>SingleView</source>
        <translation>Iisang view</translation>
    </message>
    <message>
        <source>StabilityFirst</source>
        <translation>Katatagan</translation>
    </message>
    <message>
        <source>StartSdRecording</source>
        <translation>Simulan ang Pag-record (SD Card)</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Ihinto</translation>
    </message>
    <message>
        <source>StopRecord</source>
        <translation>Ihinto</translation>
    </message>
    <message>
        <source>StopVirCameraText</source>
        <translation>Sigurado ka bang gusto mong ihinto ang paggamit sa camera na ito bilang virtual camera?</translation>
    </message>
    <message>
        <source>StreamKey</source>
        <translation>Stream key</translation>
    </message>
    <message>
        <source>Terms of Service</source>
        <translation>Mga Tuntunin ng Serbisyo</translation>
    </message>
    <message>
        <source>The code has at least 4 characters.</source>
        <translation>Hindi bababa sa 4 na character ang code.</translation>
    </message>
    <message>
        <source>Tracking</source>
        <translation>Tracking</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>I-unmute</translation>
    </message>
    <message>
        <source>UpgradeMode</source>
        <translation>Upgrade mode</translation>
    </message>
    <message>
        <source>UpgradeModeTips</source>
        <translation>Nasa upgrade mode ang camera na ito: naghihintay ito ng bagong firmware at wala nang ibang magagawa hanggang matapos ang upgrade.</translation>
    </message>
    <message>
        <source>Verification code</source>
        <translation>Verification code</translation>
    </message>
    <message>
        <source>VirtualCamera</source>
        <translation>Virtual camera</translation>
    </message>
    <message>
        <source>VirtualCameraGuide</source>
        <translation>Payagan ang camera extension ng %1 (%2).</translation>
    </message>
    <message>
        <source>WaitToAuthorize</source>
        <translation>Naghihintay ng pahintulot mula sa %1...</translation>
    </message>
    <message>
        <source>and the</source>
        <translation>at ang</translation>
    </message>
    <message>
        <source>RemoteControlConnected</source>
        <translation>May nakakonektang remote control.</translation>
    </message>
    <message>
        <source>RemoteControlNotConnectedTip</source>
        <translation>Walang nakakonektang remote control. Isaksak ang USB receiver nito sa computer na ito.</translation>
    </message>
    <message>
        <source>PerfLevelGood</source>
        <translation>Maayos</translation>
    </message>
    <message>
        <source>PerfLevelMid</source>
        <translation>Limitado</translation>
    </message>
    <message>
        <source>PerfLevelBad</source>
        <translation>Mahina</translation>
    </message>
    <message>
        <source>PreviewConnectingText</source>
        <translation>Kumokonekta…</translation>
    </message>
    <message>
        <source>PreviewUpgradeModeText</source>
        <translation>Nasa upgrade mode ang camera na ito at walang larawan hangga't hindi naka-install ang firmware nito. Buksan ang Mga Device para i-upgrade ito.</translation>
    </message>
    <message>
        <source>WirelessKeyRefusedTips</source>
        <translation>Tinanggihan ng network na “%1” ang password. Suriin ang password (mga titik at laki ng titik gaya sa router), saka subukang muli; o kanselahin at gamitin ang camera sa USB.</translation>
    </message>
    <message>
        <source>WirelessNeverJoinedTips</source>
        <translation>Tinanggap ng camera ang password pero hindi ito nakasali sa “%1” sa takdang oras. Ilapit ang camera sa router at tiyaking naka-on ang network, saka subukang muli; o kanselahin at gamitin ang camera sa USB.</translation>
    </message>
    <message>
        <source>LiveReconnectingText</source>
        <translation>Nawala ang koneksyon. Muling kumokonekta (pagsubok %1 sa %2)…</translation>
    </message>
    <message>
        <source>LiveReconnectFailedText</source>
        <translation>Huminto ang stream: hindi ito muling naikonekta. Suriin ang iyong network at ang server, saka ito simulan muli.</translation>
    </message>
    <message>
        <source>PreviewNoVideoText</source>
        <translation>Nakasaksak ang %1 pero walang video. Isaksak itong muli; kung wala pa ring larawan, tiyaking walang ibang program na gumagamit nito.</translation>
    </message>
</context>
</TS>
