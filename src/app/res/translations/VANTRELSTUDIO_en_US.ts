<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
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
        <translation>Flip</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>Mirror</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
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
        <translation>2 hours</translation>
    </message>
    <message>
        <source>LandscapeTips</source>
        <translation>Switch to landscape before going live?</translation>
    </message>
    <message>
        <source>TooltipMiniLayout</source>
        <translation>Compact Layout</translation>
    </message>
    <message>
        <source>TooltipOpenPreviewWindow</source>
        <translation>Open Separate Preview Window</translation>
    </message>
    <message>
        <source>TooltipExitPreviewWindow</source>
        <translation>Close Separate Preview Window</translation>
    </message>
    <message>
        <source>TooltipGlobalSettings</source>
        <translation>Global Settings</translation>
    </message>
    <message>
        <source>AccountErrHttpInternalError</source>
        <translation>Server error. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrBadGateway</source>
        <translation>The server could not be reached. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrServiceUnavailable</source>
        <translation>The service is temporarily unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrGatewayTimeout</source>
        <translation>The server took too long to respond. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrUnknown</source>
        <translation>An unknown error occurred. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrInvalidParams</source>
        <translation>The request contains invalid information. Please check and try again.</translation>
    </message>
    <message>
        <source>AccountErrInvalidTimestamp</source>
        <translation>Your computer's clock seems to be wrong. Please correct the time and try again.</translation>
    </message>
    <message>
        <source>AccountErrVerificationFailed</source>
        <translation>The request could not be verified. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrUnauthorized</source>
        <translation>This action is not authorized. Please sign in again and try later.</translation>
    </message>
    <message>
        <source>AccountErrUnknownRpcMethod</source>
        <translation>This feature is not available. Please update the application.</translation>
    </message>
    <message>
        <source>AccountErrRpcTimeout</source>
        <translation>The request timed out. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrInternalServerError</source>
        <translation>Server error. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrBase64DecodeError</source>
        <translation>The request could not be read by the server. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrPbUnmarshalError</source>
        <translation>The request could not be read by the server. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrPbMarshalError</source>
        <translation>The server could not prepare its answer. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrRpcIpUnavailable</source>
        <translation>The location service is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrRpcUserUnavailable</source>
        <translation>The account service is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrRpcLoginUnavailable</source>
        <translation>The sign-in service is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrRpcNotificationUnavailable</source>
        <translation>The notification service is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrRpcDeviceUnavailable</source>
        <translation>The device service is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrRpcLogReportUnavailable</source>
        <translation>The log service is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrRpcAbtestUnavailable</source>
        <translation>The experiment service is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrRpcFeedbackUnavailable</source>
        <translation>The feedback service is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrRedisGetError</source>
        <translation>Server error. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrUserAlreadyExists</source>
        <translation>This account already exists.</translation>
    </message>
    <message>
        <source>AccountErrUserNotFound</source>
        <translation>This account does not exist.</translation>
    </message>
    <message>
        <source>AccountErrUserUpdateError</source>
        <translation>Your account could not be updated. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrBatchUserOverLimit</source>
        <translation>Too many accounts were requested at once.</translation>
    </message>
    <message>
        <source>AccountErrUserTokenInvalid</source>
        <translation>Your sign-in session is invalid. Please sign in again.</translation>
    </message>
    <message>
        <source>AccountErrTokenExpired</source>
        <translation>Your session has expired. Please sign in again.</translation>
    </message>
    <message>
        <source>AccountErrTokenGenerateError</source>
        <translation>Your session could not be created. Please sign in again.</translation>
    </message>
    <message>
        <source>AccountErrTokenSaveError</source>
        <translation>Your session could not be saved. Please sign in again.</translation>
    </message>
    <message>
        <source>AccountErrTokenDeleteError</source>
        <translation>Your session could not be ended. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrUserInsertError</source>
        <translation>Your account could not be created. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrUdserTokenInvalid</source>
        <translation>Your sign-in session is abnormal. Please sign in again.</translation>
    </message>
    <message>
        <source>AccountErrEmailNotRegistered</source>
        <translation>This e-mail address is not registered.</translation>
    </message>
    <message>
        <source>AccountErrPasswordIncorrect</source>
        <translation>The password is incorrect. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrAccountCancelled</source>
        <translation>This account has been deleted.</translation>
    </message>
    <message>
        <source>AccountErrEmailAlreadyRegistered</source>
        <translation>This e-mail address is already registered.</translation>
    </message>
    <message>
        <source>AccountErrOldEmailNotMatch</source>
        <translation>The current e-mail address does not match this account.</translation>
    </message>
    <message>
        <source>AccountErrOldEmailInvalid</source>
        <translation>The current e-mail address is invalid.</translation>
    </message>
    <message>
        <source>AccountErrNewEmailInvalid</source>
        <translation>The new e-mail address is invalid.</translation>
    </message>
    <message>
        <source>AccountErrOldNewEmailSame</source>
        <translation>The new e-mail address is the same as the current one.</translation>
    </message>
    <message>
        <source>AccountErrNewEmailAlreadyRegistered</source>
        <translation>The new e-mail address is already registered.</translation>
    </message>
    <message>
        <source>AccountErrGoogleAccountAlreadyBound</source>
        <translation>A Google account is already linked to this account.</translation>
    </message>
    <message>
        <source>AccountErrGoogleIdTokenInvalid</source>
        <translation>Google sign-in failed. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrGmailUpdateFailed</source>
        <translation>The Google account could not be updated. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrAppleAccountAlreadyBound</source>
        <translation>An Apple account is already linked to this account.</translation>
    </message>
    <message>
        <source>AccountErrAppleIdTokenInvalid</source>
        <translation>Apple sign-in failed. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrAppleIdUpdateFailed</source>
        <translation>The Apple account could not be updated. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrGoogleAccountNotBound</source>
        <translation>No Google account is linked to this account.</translation>
    </message>
    <message>
        <source>AccountErrUnbindGoogleFailed</source>
        <translation>The Google account could not be unlinked. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrAppleAccountNotBound</source>
        <translation>No Apple account is linked to this account.</translation>
    </message>
    <message>
        <source>AccountErrUnbindAppleFailed</source>
        <translation>The Apple account could not be unlinked. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrEmailNotMatch</source>
        <translation>The e-mail address does not match this account.</translation>
    </message>
    <message>
        <source>AccountErrUserIdGetError</source>
        <translation>Your account could not be found. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrPasswordSame</source>
        <translation>The new password must differ from the current one.</translation>
    </message>
    <message>
        <source>AccountErrPasswordUpdateError</source>
        <translation>The password could not be changed. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrEmailInvalid</source>
        <translation>The e-mail address is invalid.</translation>
    </message>
    <message>
        <source>AccountErrVerifyCodeInsertError</source>
        <translation>The verification code could not be created. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrSendEmailError</source>
        <translation>The e-mail could not be sent. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrVerifyCodeInvalid</source>
        <translation>The verification code is incorrect.</translation>
    </message>
    <message>
        <source>AccountErrVerifyCodeUsed</source>
        <translation>This verification code has already been used. Please request a new one.</translation>
    </message>
    <message>
        <source>AccountErrVerifyCodeExpired</source>
        <translation>The verification code has expired. Please request a new one.</translation>
    </message>
    <message>
        <source>AccountErrVerifyCodeUpdateError</source>
        <translation>The verification code could not be updated. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrLoginTypeError</source>
        <translation>This sign-in method is not supported.</translation>
    </message>
    <message>
        <source>AccountErrGoogleAccountRegistered</source>
        <translation>This Google account is already registered.</translation>
    </message>
    <message>
        <source>AccountErrAppleAccountRegistered</source>
        <translation>This Apple account is already registered.</translation>
    </message>
    <message>
        <source>AccountErrGoogleAccountBoundToOther</source>
        <translation>This Google account is linked to another account.</translation>
    </message>
    <message>
        <source>AccountErrAppleAccountBoundToOther</source>
        <translation>This Apple account is linked to another account.</translation>
    </message>
    <message>
        <source>AccountErrVerifyCodeNotFound</source>
        <translation>No verification code was requested. Please request one first.</translation>
    </message>
    <message>
        <source>AccountErrPhoneNotRegistered</source>
        <translation>This phone number is not registered.</translation>
    </message>
    <message>
        <source>AccountErrPhoneAlreadyRegistered</source>
        <translation>This phone number is already registered.</translation>
    </message>
    <message>
        <source>AccountErrOldPhoneNotMatch</source>
        <translation>The current phone number does not match this account.</translation>
    </message>
    <message>
        <source>AccountErrOldPhoneInvalid</source>
        <translation>The current phone number is invalid.</translation>
    </message>
    <message>
        <source>AccountErrNewPhoneInvalid</source>
        <translation>The new phone number is invalid.</translation>
    </message>
    <message>
        <source>AccountErrOldNewPhoneSame</source>
        <translation>The new phone number is the same as the current one.</translation>
    </message>
    <message>
        <source>AccountErrNewPhoneAlreadyRegistered</source>
        <translation>The new phone number is already registered.</translation>
    </message>
    <message>
        <source>AccountErrWechatServerError</source>
        <translation>The WeChat service is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrWechatDecodeError</source>
        <translation>The WeChat answer could not be read. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrWechatResError</source>
        <translation>WeChat refused the request. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrPhoneInvalid</source>
        <translation>The phone number is invalid.</translation>
    </message>
    <message>
        <source>AccountErrPhoneNotMatch</source>
        <translation>The phone number does not match this account.</translation>
    </message>
    <message>
        <source>AccountErrNoticeGetNoticeListError</source>
        <translation>Notifications could not be loaded. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrNoticeGetUserMsgsError</source>
        <translation>Your messages could not be loaded. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrNoticeGetUserGetuiError</source>
        <translation>Notification settings could not be loaded. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrNoticeUpdateUserGetuiError</source>
        <translation>Notification settings could not be updated. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrNoticeInsertUserGetuiError</source>
        <translation>Notification settings could not be saved. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrNoticeDeleteUserMsgsError</source>
        <translation>Your messages could not be deleted. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrNoticeUpdateUserMsgsError</source>
        <translation>Your messages could not be updated. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrFileUploadParseError</source>
        <translation>The upload could not be read. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrFileUploadReadError</source>
        <translation>The uploaded file could not be read. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrAwsS3Unavailable</source>
        <translation>File storage is unavailable. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrFileUploadFileTypeError</source>
        <translation>This file type is not supported.</translation>
    </message>
    <message>
        <source>AccountErrFileUploadS3Error</source>
        <translation>The file could not be stored. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrFileUploadLocalError</source>
        <translation>The file could not be stored. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrFileDeleteS3Error</source>
        <translation>The file could not be deleted. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrDeviceConHisGetPageListError</source>
        <translation>The device history could not be loaded. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrDeviceConHisInsertError</source>
        <translation>The device history could not be saved. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrLogInsertError</source>
        <translation>The log could not be saved. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrLogBatchNumOverLimit</source>
        <translation>Too many log entries were sent at once.</translation>
    </message>
    <message>
        <source>AccountErrAbtestGetOnlineExperimentsError</source>
        <translation>Settings could not be loaded. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrActivityGetPageListError</source>
        <translation>Activities could not be loaded. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrFeedbackInsertError</source>
        <translation>Your feedback could not be sent. Please try again later.</translation>
    </message>
    <message>
        <source>AccountErrKuaishouGetAccessTokenError</source>
        <translation>Kuaishou sign-in failed. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrKuaishouGetPushUrlError</source>
        <translation>The Kuaishou stream address could not be fetched. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrKuaishouGetUserinfoError</source>
        <translation>The Kuaishou account could not be loaded. Please try again.</translation>
    </message>
    <message>
        <source>AccountErrKuaishouStopLiveError</source>
        <translation>The Kuaishou live stream could not be stopped. Please try again.</translation>
    </message>
    <message>
        <source>DeviceName</source>
        <translation>Device name</translation>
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
        <translation>Upgrade</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Devices</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Devices</translation>
    </message>
    <message>
        <source>RemoteControl</source>
        <translation>Remote control</translation>
    </message>
    <message>
        <source>NoDeviceTips</source>
        <translation>No camera yet. Plug in a camera over USB or add a Wi-Fi camera.</translation>
    </message>
    <message>
        <source>SwitchConnection</source>
        <translation>Switch between USB and Wi-Fi</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Reconnect</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>CopySuccess</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>ConnectionStatus</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>WirelessConnected</source>
        <translation>Connected over Wi-Fi</translation>
    </message>
    <message>
        <source>UsbConnected</source>
        <translation>USB connected</translation>
    </message>
    <message>
        <source>UsbConnectedTips</source>
        <translation>The camera is now also connected by USB. Use the USB connection?</translation>
    </message>
    <message>
        <source>UseUsb</source>
        <translation>Use USB</translation>
    </message>
    <message>
        <source>KeepWireless</source>
        <translation>Keep Wi-Fi</translation>
    </message>
    <message>
        <source>UsbNotConnectedTips</source>
        <translation>Connect the camera with a USB cable, then switch again.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ConnectWirelessDevice</source>
        <translation>Connect a wireless camera</translation>
    </message>
    <message>
        <source>ConnectWirelessDeviceTips</source>
        <translation>This camera can work over Wi-Fi. Set up its Wi-Fi connection to use it without a cable.</translation>
    </message>
    <message>
        <source>ResetFailed</source>
        <translation>Reset failed</translation>
    </message>
    <message>
        <source>ResetSuccess</source>
        <translation>Reset to factory settings</translation>
    </message>
    <message>
        <source>ResetRestartTips</source>
        <translation>The camera restarts now.</translation>
    </message>
    <message>
        <source>KeyMapping</source>
        <translation>Key mapping</translation>
    </message>
    <message>
        <source>KeyMappingTips</source>
        <translation>Press a key on the remote to see what it does.</translation>
    </message>
    <message>
        <source>RemoteControlSetting</source>
        <translation>Remote control settings</translation>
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
        <source>LowLatencyFirst</source>
        <translation>Low Latency</translation>
    </message>
    <message>
        <source>BalancedFirst</source>
        <translation>Balanced</translation>
    </message>
    <message>
        <source>StabilityFirst</source>
        <translation>Stability</translation>
    </message>
    <message>
        <source>DeviceZoomUnavailable</source>
        <translation>Device zoom is unavailable at the current resolution</translation>
    </message>
    <message>
        <source>DeviceZoomWide</source>
        <translation>Wide</translation>
    </message>
    <message>
        <source>DeviceZoomNear</source>
        <translation>Near</translation>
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
        <translation>Brightness</translation>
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
        <translation>Connected</translation>
    </message>
    <message>
        <source>NotConnected</source>
        <translation>Not Connected</translation>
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
        <translation>Recording</translation>
    </message>
    <message>
        <source>LiveStreaming</source>
        <translation>Live streaming</translation>
    </message>
    <message>
        <source>Hotkey</source>
        <translation>Hotkeys</translation>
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
        <translation>About</translation>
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
        <translation>Segment duration</translation>
    </message>
    <message>
        <source>RecordQuality</source>
        <translation>Recording quality</translation>
    </message>
    <message>
        <source>ChangeFolder</source>
        <translation>Change folder</translation>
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
        <translation>Loading…</translation>
    </message>
    <message>
        <source>EnableHotkeys</source>
        <translation>Keyboard hotkeys</translation>
    </message>
    <message>
        <source>EnableGlobalHotkeys</source>
        <translation>Hotkeys in other applications</translation>
    </message>
    <message>
        <source>DownloadLog</source>
        <translation>Download logs</translation>
    </message>
    <message>
        <source>OpenLogFolder</source>
        <translation>Open log folder</translation>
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
        <translation>Download the companion app</translation>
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
        <translation>Lossless</translation>
    </message>
    <message>
        <source>High</source>
        <translation>High</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>NewVersionFound</source>
        <translation>New version</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>Install</translation>
    </message>
    <message>
        <source>FeedbackDescription</source>
        <translation>Describe the problem</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Phone number</translation>
    </message>
    <message>
        <source>SerialNumber</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>PurchaseChannel</source>
        <translation>Where purchased</translation>
    </message>
    <message>
        <source>AddPicture</source>
        <translation>Add picture</translation>
    </message>
    <message>
        <source>SendDeviceDetails</source>
        <translation>Send device details</translation>
    </message>
    <message>
        <source>SendLogs</source>
        <translation>Send logs</translation>
    </message>
    <message>
        <source>SendCrashLogs</source>
        <translation>Send crash reports</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>Submit</translation>
    </message>
    <message>
        <source>FeedbackSubmitSuccess</source>
        <translation>Feedback received. Our support team will reply within 24 hours on business days.</translation>
    </message>
    <message>
        <source>SendFailed</source>
        <translation>Failed to send feedback</translation>
    </message>
    <message>
        <source>PleaseCheckNetwork</source>
        <translation>No network</translation>
    </message>
    <message>
        <source>AudioMode</source>
        <translation>Audio Mode</translation>
    </message>
    <message>
        <source>AutoPowerOff</source>
        <translation>Auto Power Off</translation>
    </message>
    <message>
        <source>AutoPrivacy</source>
        <translation>Auto Privacy</translation>
    </message>
    <message>
        <source>DeviceMode</source>
        <translation>Device Mode</translation>
    </message>
    <message>
        <source>EffectsRestore</source>
        <translation>Restore Effects</translation>
    </message>
    <message>
        <source>FactoryReset</source>
        <translation>Factory Reset</translation>
    </message>
    <message>
        <source>FactoryResetTips</source>
        <translation>Restore the camera to its factory settings? Its current settings will be lost.</translation>
    </message>
    <message>
        <source>IKnow</source>
        <translation>Got it</translation>
    </message>
    <message>
        <source>LowLight</source>
        <translation>Low-Light Enhancement</translation>
    </message>
    <message>
        <source>NetDeviceConflictTips</source>
        <translation>Another device at %2 answered as the camera “%1”, which is connected at %3. It was not connected.</translation>
    </message>
    <message>
        <source>NetDeviceConflictUntrustedTips</source>
        <translation>Another device at %2 answered as the camera “%1”, which is connected at %3. It was not connected. To let only your own camera connect as “%1”, remove the camera and add it again.</translation>
    </message>
    <message>
        <source>NetDeviceImpostorTips</source>
        <translation>The device at %2 (%3) answered as the saved camera “%1”, but it is not that camera. It was not connected.</translation>
    </message>
    <message>
        <source>NetworkPerfLagTip</source>
        <translation>The network connection is weak; tracking may lag.</translation>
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
        <translation>Follow Speed</translation>
    </message>
    <message>
        <source>RollAxis</source>
        <translation>Roll</translation>
    </message>
    <message>
        <source>ExitProtect</source>
        <translation>Exit Protection</translation>
    </message>
    <message>
        <source>AutoRotate</source>
        <translation>Auto Rotate</translation>
    </message>
    <message>
        <source>CameraDirection</source>
        <translation>Video Direction</translation>
    </message>
    <message>
        <source>UnionRemote</source>
        <translation>Pair Remote</translation>
    </message>
    <message>
        <source>PresetPos</source>
        <translation>Presets</translation>
    </message>
    <message>
        <source>PowerOnPos</source>
        <translation>Power-on Position</translation>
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
        <translation>Clear</translation>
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
        <translation>White Balance Fine Tune</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Average</translation>
    </message>
    <message>
        <source>Central</source>
        <translation>Center</translation>
    </message>
    <message>
        <source>Spot</source>
        <translation>Spot</translation>
    </message>
    <message>
        <source>FaceFocus</source>
        <translation>Face</translation>
    </message>
    <message>
        <source>CustomFocus</source>
        <translation>Selected Area</translation>
    </message>
    <message>
        <source>CenterFocus</source>
        <translation>Center</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Battery Light</translation>
    </message>
    <message>
        <source>LedIndicatorColor</source>
        <translation>Indicator Color</translation>
    </message>
    <message>
        <source>TurnOffLedTips</source>
        <translation>Turn off the status light?</translation>
    </message>
    <message>
        <source>ElectricEnoughContent</source>
        <translation>Insufficient USB power will reduce the light brightness</translation>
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
        <translation>Ambient Light</translation>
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
        <translation>Favorite Colors</translation>
    </message>
    <message>
        <source>Breathing</source>
        <translation>Breathing</translation>
    </message>
    <message>
        <source>PowerOnEffect</source>
        <translation>Power-on Light Effect</translation>
    </message>
    <message>
        <source>FillLightFavoriteExistTips</source>
        <translation>This color is already a favorite</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>PowerOnWhenUsbConnect</source>
        <translation>Power On When USB Is Connected</translation>
    </message>
    <message>
        <source>ResetName</source>
        <translation>Reset Name</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>SingleClickSetOfPower</source>
        <translation>Single Press of the Power Button</translation>
    </message>
    <message>
        <source>TrackEverythingFrameSizeFailedTips</source>
        <translation>The selected area is too small or too large to track.</translation>
    </message>
    <message>
        <source>TrackEverythingGuideTips</source>
        <translation>Draw a box around what you want the camera to track.</translation>
    </message>
    <message>
        <source>TrackEverythingLostExitTips</source>
        <translation>The target was lost for too long; tracking has ended.</translation>
    </message>
    <message>
        <source>TrackEverythingSelectTargetFailedTips</source>
        <translation>That target could not be selected. Please try again.</translation>
    </message>
    <message>
        <source>TrackEverythingTargetLostTips</source>
        <translation>Target lost, searching…</translation>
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
        <translation>Hold to compare with the original</translation>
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
        <translation>Original View</translation>
    </message>
    <message>
        <source>ColorGradingPalette</source>
        <translation>Color Grading</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAll</source>
        <translation>Restore All</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAllConfirm</source>
        <translation>Restore every color to its default?</translation>
    </message>
    <message>
        <source>ColorGradingReset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>ColorGradingFilter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>ColorGradingStrength</source>
        <translation>Strength</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>HoldToCompare</source>
        <translation>Hold to Compare</translation>
    </message>
    <message>
        <source>ColorPick</source>
        <translation>Pick a color</translation>
    </message>
    <message>
        <source>FirmwareUpgradeBatteryLow</source>
        <translation>The device can only be upgraded when the battery level is above 50%. Please charge it first.</translation>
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
        <translation>No SD Card</translation>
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
        <translation>No Limit</translation>
    </message>
    <message>
        <source>FPS</source>
        <translation>FPS</translation>
    </message>
    <message>
        <source>BuildInMic</source>
        <translation>Built-in microphone</translation>
    </message>
    <message>
        <source>ExternalMic</source>
        <translation>External microphone</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Microphone</translation>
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
        <translation>Automatic gain</translation>
    </message>
    <message>
        <source>SdRecording</source>
        <translation>SD card recording</translation>
    </message>
    <message>
        <source>FrameRate</source>
        <translation>Frame rate</translation>
    </message>
    <message>
        <source>MaxFileLength</source>
        <translation>Maximum file length</translation>
    </message>
    <message>
        <source>StartRecording</source>
        <translation>Start recording</translation>
    </message>
    <message>
        <source>SdRecordNotAvailable</source>
        <translation>SD recording is not possible in the current preview format.</translation>
    </message>
    <message>
        <source>SdCard</source>
        <translation>SD card</translation>
    </message>
    <message>
        <source>FirmwareUpgrade</source>
        <translation>Firmware upgrade</translation>
    </message>
    <message>
        <source>Upgrading</source>
        <translation>Upgrading</translation>
    </message>
    <message>
        <source>UpgradeSuccess</source>
        <translation>Upgrade succeeded</translation>
    </message>
    <message>
        <source>UpgradeFailed</source>
        <translation>Upgrade failed</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNoPackage</source>
        <translation>No firmware package for this camera was found. Check the network connection, then try again.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeDisconnected</source>
        <translation>The camera was disconnected. Plug it in again, then start the upgrade again.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeFlasherFailed</source>
        <translation>The camera did not take the firmware. Keep it plugged in and start the upgrade again.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNotFirmware</source>
        <translation>This file is not firmware for this camera; nothing was written. Choose the firmware file made for this model (or download it again), then start the upgrade again.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeTimedOut</source>
        <translation>Timed out: the camera stopped answering. Unplug it, plug it in again, then start the upgrade again.</translation>
    </message>
    <message>
        <source>UpgradeTips</source>
        <translation>Keep the camera connected until the upgrade has finished.</translation>
    </message>
    <message>
        <source>OfflineUpgradeFile</source>
        <translation>Upgrade from a file</translation>
    </message>
    <message>
        <source>OfflineUpgradeFolder</source>
        <translation>Upgrade from a package folder</translation>
    </message>
    <message>
        <source>ContinueUpgrade</source>
        <translation>Upgrade anyway</translation>
    </message>
    <message>
        <source>FirmwareUnsupportedTips</source>
        <translation>This firmware is for a model this program does not support (PID %1).</translation>
    </message>
    <message>
        <source>FirmwareModelChangeTips</source>
        <translation>This firmware is for another model (PID %1) than this camera.</translation>
    </message>
    <message>
        <source>FirmwareWeakEvidenceTips</source>
        <translation>The file's contents do not confirm its target.</translation>
    </message>
    <message>
        <source>ChooseNetwork</source>
        <translation>Choose a network</translation>
    </message>
    <message>
        <source>EnterPassword</source>
        <translation>Password for</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Connecting</translation>
    </message>
    <message>
        <source>Disconnecting</source>
        <translation>Disconnecting</translation>
    </message>
    <message>
        <source>WirelessConnectFailed</source>
        <translation>The camera could not join the network</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation>encrypted</translation>
    </message>
    <message>
        <source>UseNetwork</source>
        <translation>Use network</translation>
    </message>
    <message>
        <source>WirelessReconnectFailedTip</source>
        <translation>The camera could not reconnect to the network.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>DeviceModel</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>UpgradeMode</source>
        <translation>Upgrade mode</translation>
    </message>
    <message>
        <source>UpgradeModeTips</source>
        <translation>This camera is in upgrade mode: it waits for new firmware and offers nothing else until the upgrade is done.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>PresetPosCount</source>
        <translation>Presets %1 of %2</translation>
    </message>
    <message>
        <source>PresetPosEmptyTips</source>
        <translation>No preset yet: aim the camera and add one.</translation>
    </message>
    <message>
        <source>PresetPosAdd</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>PresetPosDeleteTips</source>
        <translation>Delete preset %1?</translation>
    </message>
    <message>
        <source>AddWirelessDevice</source>
        <translation>Add Wi-Fi camera</translation>
    </message>
    <message>
        <source>NoWirelessCandidateTips</source>
        <translation>Plug the Wi-Fi camera in over USB: it is listed here to be given a network.</translation>
    </message>
    <message>
        <source>FoundNetCameras</source>
        <translation>Cameras on this network</translation>
    </message>
    <message>
        <source>NoFoundNetCameraTips</source>
        <translation>No camera without a record answers on this network yet.</translation>
    </message>
    <message>
        <source>AddFoundNetCamera</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>SearchNetCameras</source>
        <translation>Search again</translation>
    </message>
    <message>
        <source>FoundNetCameraAdded</source>
        <translation>Added:</translation>
    </message>
    <message>
        <source>FoundNetCameraAddFailed</source>
        <translation>Could not connect to:</translation>
    </message>
    <message>
        <source>CameraDisconnectedText</source>
        <translation>The camera is disconnected. Plug it in again or reconnect it to see its picture.</translation>
    </message>
    <message>
        <source>CameraUpgradingText</source>
        <translation>The camera's firmware is being upgraded; its picture returns when the upgrade is done.</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>AddPlatform</source>
        <translation>Add a platform</translation>
    </message>
    <message>
        <source>AllMute</source>
        <translation>All Mute</translation>
    </message>
    <message>
        <source>Already have an account? Sign in</source>
        <translation>Already have an account? Sign in</translation>
    </message>
    <message>
        <source>AreaClip</source>
        <translation>Area crop</translation>
    </message>
    <message>
        <source>AreaClipConvexTip</source>
        <translation>Draw a convex area: each corner must turn the same way.</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Beauty</source>
        <translation>Beauty</translation>
    </message>
    <message>
        <source>By continuing you accept the</source>
        <translation>By continuing you accept the</translation>
    </message>
    <message>
        <source>CameraOccupiedText</source>
        <translation>The camera is in use by another application.</translation>
    </message>
    <message>
        <source>Change e-mail address</source>
        <translation>Change e-mail address</translation>
    </message>
    <message>
        <source>Change mobile number</source>
        <translation>Change mobile number</translation>
    </message>
    <message>
        <source>Change password</source>
        <translation>Change password</translation>
    </message>
    <message>
        <source>Choose an avatar</source>
        <translation>Choose an avatar</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Continue with Apple</source>
        <translation>Continue with Apple</translation>
    </message>
    <message>
        <source>Continue with Google</source>
        <translation>Continue with Google</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Create account</source>
        <translation>Create account</translation>
    </message>
    <message>
        <source>Create an account</source>
        <translation>Create an account</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>CustomThemePlaceholder</source>
        <translation>One-line theme</translation>
    </message>
    <message>
        <source>CustomizedText</source>
        <translation>Customized</translation>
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
        <translation>E-mail code</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Enter a valid e-mail address.</source>
        <translation>Enter a valid e-mail address.</translation>
    </message>
    <message>
        <source>Enter a valid mobile number.</source>
        <translation>Enter a valid mobile number.</translation>
    </message>
    <message>
        <source>Enter the same password twice, at most 40 characters.</source>
        <translation>Enter the same password twice, at most 40 characters.</translation>
    </message>
    <message>
        <source>Enter your password.</source>
        <translation>Enter your password.</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>ExtraDescription</source>
        <translation>Anything else (optional)</translation>
    </message>
    <message>
        <source>Face</source>
        <translation>Face</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>Female</translation>
    </message>
    <message>
        <source>FirewallWarningText</source>
        <translation>The firewall blocks the connection to the Wi-Fi camera. Allow VANTREL STUDIO in the firewall settings.</translation>
    </message>
    <message>
        <source>FirewallWarningTitle</source>
        <translation>Network access blocked</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>Forgot password?</translation>
    </message>
    <message>
        <source>Generate</source>
        <translation>Generate</translation>
    </message>
    <message>
        <source>GeneratingScript</source>
        <translation>Writing your script…</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>Inspiration</source>
        <translation>Inspiration</translation>
    </message>
    <message>
        <source>KeyAiFollow</source>
        <translation>AI tracking on/off</translation>
    </message>
    <message>
        <source>KeyCenter</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>KeyDown</source>
        <translation>Turn down</translation>
    </message>
    <message>
        <source>KeyLarge</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>KeyLeft</source>
        <translation>Turn left</translation>
    </message>
    <message>
        <source>KeyPresetPos</source>
        <translation>Go to preset position</translation>
    </message>
    <message>
        <source>KeyReduce</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>KeyRight</source>
        <translation>Turn right</translation>
    </message>
    <message>
        <source>KeySwitchDevice</source>
        <translation>Switch to camera</translation>
    </message>
    <message>
        <source>KeyUp</source>
        <translation>Turn up</translation>
    </message>
    <message>
        <source>LandscapeModeText</source>
        <translation>The initial aspect ratio is 16:9; it can be changed in the global settings.</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>LiveErrorText</source>
        <translation>Streaming failed. Please check your network or streaming configuration.</translation>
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
        <source>Male</source>
        <translation>Male</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>Me</source>
        <translation>Me</translation>
    </message>
    <message>
        <source>Min1</source>
        <translation>1 min</translation>
    </message>
    <message>
        <source>Min10s</source>
        <translation>10 sec</translation>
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
        <translation>Monitoring cannot play on this speaker.</translation>
    </message>
    <message>
        <source>Monitoring</source>
        <translation>Monitoring</translation>
    </message>
    <message>
        <source>More</source>
        <translation>More</translation>
    </message>
    <message>
        <source>BringForward</source>
        <translation>Bring forward</translation>
    </message>
    <message>
        <source>SendBackward</source>
        <translation>Send backward</translation>
    </message>
    <message>
        <source>BringToFront</source>
        <translation>Bring to front</translation>
    </message>
    <message>
        <source>SendToBack</source>
        <translation>Send to back</translation>
    </message>
    <message>
        <source>MultiView</source>
        <translation>Multi view</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>MuteMode</source>
        <translation>Audio Off</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Never</translation>
    </message>
    <message>
        <source>New e-mail address</source>
        <translation>New e-mail address</translation>
    </message>
    <message>
        <source>New mobile number</source>
        <translation>New mobile number</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>New password</translation>
    </message>
    <message>
        <source>New password again</source>
        <translation>New password again</translation>
    </message>
    <message>
        <source>Nickname</source>
        <translation>Nickname</translation>
    </message>
    <message>
        <source>NoRemind</source>
        <translation>Do not remind me again</translation>
    </message>
    <message>
        <source>NoiseReductionMode</source>
        <translation>Noise Reduction</translation>
    </message>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Not specified</source>
        <translation>Not specified</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Origin</source>
        <translation>Original sound</translation>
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
        <translation>Password (at most 40 characters)</translation>
    </message>
    <message>
        <source>Password again</source>
        <translation>Password again</translation>
    </message>
    <message>
        <source>PickupMode</source>
        <translation>Audio On</translation>
    </message>
    <message>
        <source>PickupWithVideoMode</source>
        <translation>Follow Video</translation>
    </message>
    <message>
        <source>PortraitTracking</source>
        <translation>Human Tracking</translation>
    </message>
    <message>
        <source>PreviewOpenFailedText</source>
        <translation>The camera picture could not be opened.</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>Privacy</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Privacy Policy</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>RecordButtonText</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>RecordFpsLimit</source>
        <translation>Recording supports up to 4K30FPS</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Refreshing</source>
        <translation>Refreshing…</translation>
    </message>
    <message>
        <source>Regenerate</source>
        <translation>Regenerate</translation>
    </message>
    <message>
        <source>Resend (%1 s)</source>
        <translation>Resend (%1 s)</translation>
    </message>
    <message>
        <source>Reset password</source>
        <translation>Reset password</translation>
    </message>
    <message>
        <source>RestartPC</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>RestartPCContext</source>
        <translation>Restart the application to use the virtual camera.</translation>
    </message>
    <message>
        <source>RtmpName</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>RtmpUrl</source>
        <translation>Server URL</translation>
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
        <source>Send code</source>
        <translation>Send code</translation>
    </message>
    <message>
        <source>ShowWifiSignalInfo</source>
        <translation>Show Wi-Fi Signal Info</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Sign out</translation>
    </message>
    <message>
        <source>Sign out of this account on this computer?</source>
        <translation>Sign out of this account on this computer?</translation>
    </message>
    <message>
        <source>Signed in with Apple</source>
        <translation>Signed in with Apple</translation>
    </message>
    <message>
        <source>Signed in with Google</source>
        <translation>Signed in with Google</translation>
    </message>
    <message>
        <source>SingleView</source>
        <translation>Single view</translation>
    </message>
    <message>
        <source>StartSdRecording</source>
        <translation>Start Recording (SD Card)</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>StopRecord</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>StopVirCameraText</source>
        <translation>Are you sure you want to stop virtualizing this camera?</translation>
    </message>
    <message>
        <source>StreamKey</source>
        <translation>Stream key</translation>
    </message>
    <message>
        <source>Terms of Service</source>
        <translation>Terms of Service</translation>
    </message>
    <message>
        <source>The code has at least 4 characters.</source>
        <translation>The code has at least 4 characters.</translation>
    </message>
    <message>
        <source>Tracking</source>
        <translation>Tracking</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>Unmute</translation>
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
        <translation>Allow the camera extension of %1 (%2).</translation>
    </message>
    <message>
        <source>WaitToAuthorize</source>
        <translation>Waiting for authorization from %1...</translation>
    </message>
    <message>
        <source>and the</source>
        <translation>and the</translation>
    </message>
    <message>
        <source>RemoteControlConnected</source>
        <translation>A remote control is connected.</translation>
    </message>
    <message>
        <source>RemoteControlNotConnectedTip</source>
        <translation>No remote control is connected. Plug its USB receiver into this computer.</translation>
    </message>
    <message>
        <source>PerfLevelGood</source>
        <translation>Good</translation>
    </message>
    <message>
        <source>PerfLevelMid</source>
        <translation>Limited</translation>
    </message>
    <message>
        <source>PerfLevelBad</source>
        <translation>Poor</translation>
    </message>
    <message>
        <source>WirelessConnectTimeLeft</source>
        <translation>Waiting for the camera to join the network, at most %1 more</translation>
    </message>
    <message>
        <source>WirelessConnectFailedTips</source>
        <translation>The camera did not join “%1”. Check the password and that the camera is within reach of the network, then retry; or cancel and use the camera over USB.</translation>
    </message>
    <message>
        <source>AIModelGenerationFailed</source>
        <translation>Generation failed, please try again</translation>
    </message>
    <message>
        <source>PreviewConnectingText</source>
        <translation>Connecting…</translation>
    </message>
    <message>
        <source>PreviewUpgradeModeText</source>
        <translation>This camera is in upgrade mode and shows no picture until its firmware is installed. Open Devices to upgrade it.</translation>
    </message>
    <message>
        <source>WirelessKeyRefusedTips</source>
        <translation>The network “%1” refused the password. Check the password (letters and case as on the router), then retry; or cancel and use the camera over USB.</translation>
    </message>
    <message>
        <source>WirelessNeverJoinedTips</source>
        <translation>The camera took the password but did not join “%1” in time. Move the camera closer to the router and check that the network is on, then retry; or cancel and use the camera over USB.</translation>
    </message>
    <message>
        <source>LiveReconnectingText</source>
        <translation>Connection lost. Reconnecting (attempt %1 of %2)…</translation>
    </message>
    <message>
        <source>LiveReconnectFailedText</source>
        <translation>The stream stopped: it could not be reconnected. Check your network and the server, then start it again.</translation>
    </message>
    <message>
        <source>PreviewNoVideoText</source>
        <translation>%1 is plugged in but gives no video. Plug it in again; if it still shows no picture, check that no other program uses it.</translation>
    </message>
</context>
</TS>
