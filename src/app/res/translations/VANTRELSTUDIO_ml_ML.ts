<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ms_MY">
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
        <translation>Terbalik</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>Cermin</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Rakam</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Tetapan</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Batal</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Sahkan</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Bahasa</translation>
    </message>
    <message>
        <source>Min60</source>
        <translation>60 minit</translation>
    </message>
    <message>
        <source>Min30</source>
        <translation>30 minit</translation>
    </message>
    <message>
        <source>TooltipMiniLayout</source>
        <translation>Susun Atur Padat</translation>
    </message>
    <message>
        <source>TooltipOpenPreviewWindow</source>
        <translation>Buka Tetingkap Pratonton Berasingan</translation>
    </message>
    <message>
        <source>TooltipExitPreviewWindow</source>
        <translation>Tutup Tetingkap Pratonton Berasingan</translation>
    </message>
    <message>
        <source>TooltipGlobalSettings</source>
        <translation>Tetapan Global</translation>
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
        <translation>Nama peranti</translation>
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
        <translation>Naik taraf</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Peranti</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Peranti</translation>
    </message>
    <message>
        <source>RemoteControl</source>
        <translation>Alat kawalan jauh</translation>
    </message>
    <message>
        <source>NoDeviceTips</source>
        <translation>Belum ada kamera. Pasangkan kamera melalui USB atau tambah kamera Wi-Fi.</translation>
    </message>
    <message>
        <source>SwitchConnection</source>
        <translation>Tukar antara USB dan Wi-Fi</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Sambung semula</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Putuskan</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Alih keluar</translation>
    </message>
    <message>
        <source>CopySuccess</source>
        <translation>Disalin</translation>
    </message>
    <message>
        <source>ConnectionStatus</source>
        <translation>Sambungan</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Luar talian</translation>
    </message>
    <message>
        <source>WirelessConnected</source>
        <translation>Disambungkan melalui Wi-Fi</translation>
    </message>
    <message>
        <source>UsbConnected</source>
        <translation>USB disambungkan</translation>
    </message>
    <message>
        <source>UsbConnectedTips</source>
        <translation>Kamera kini turut disambungkan melalui USB. Gunakan sambungan USB?</translation>
    </message>
    <message>
        <source>UseUsb</source>
        <translation>Guna USB</translation>
    </message>
    <message>
        <source>KeepWireless</source>
        <translation>Kekal Wi-Fi</translation>
    </message>
    <message>
        <source>UsbNotConnectedTips</source>
        <translation>Sambungkan kamera dengan kabel USB, kemudian tukar semula.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ConnectWirelessDevice</source>
        <translation>Sambung kamera wayarles</translation>
    </message>
    <message>
        <source>ConnectWirelessDeviceTips</source>
        <translation>Kamera ini boleh berfungsi melalui Wi-Fi. Sediakan sambungan Wi-Fi untuk menggunakannya tanpa kabel.</translation>
    </message>
    <message>
        <source>ResetFailed</source>
        <translation>Set semula gagal</translation>
    </message>
    <message>
        <source>ResetSuccess</source>
        <translation>Dipulihkan kepada tetapan kilang</translation>
    </message>
    <message>
        <source>ResetRestartTips</source>
        <translation>Kamera akan dimulakan semula sekarang.</translation>
    </message>
    <message>
        <source>KeyMapping</source>
        <translation>Pemetaan kekunci</translation>
    </message>
    <message>
        <source>KeyMappingTips</source>
        <translation>Tekan kekunci pada alat kawalan jauh untuk melihat fungsinya.</translation>
    </message>
    <message>
        <source>RemoteControlSetting</source>
        <translation>Tetapan alat kawalan jauh</translation>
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
        <translation>Lanjutan</translation>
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
        <translation>Dedahan</translation>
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
        <translation>Kecerahan</translation>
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
        <translation>Anti-kelipan</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zum</translation>
    </message>
    <message>
        <source>HdmiOutput</source>
        <translation>Output HDMI</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Disambungkan</translation>
    </message>
    <message>
        <source>NotConnected</source>
        <translation>Tidak Disambungkan</translation>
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
        <translation>Kunci Dedahan</translation>
    </message>
    <message>
        <source>WhiteBalanceLock</source>
        <translation>Kunci Imbangan Putih</translation>
    </message>
    <message>
        <source>FocusLock</source>
        <translation>Kunci Fokus</translation>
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
        <translation>Nisbah aspek</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Rakaman</translation>
    </message>
    <message>
        <source>LiveStreaming</source>
        <translation>Strim langsung</translation>
    </message>
    <message>
        <source>Hotkey</source>
        <translation>Kekunci Pintas</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Maklum balas</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Paparan</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Perihal</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>Landskap 16:9</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>Potret 9:16</translation>
    </message>
    <message>
        <source>SegmentDuration</source>
        <translation>Tempoh segmen</translation>
    </message>
    <message>
        <source>RecordQuality</source>
        <translation>Kualiti rakaman</translation>
    </message>
    <message>
        <source>ChangeFolder</source>
        <translation>Tukar folder</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Resolusi</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>Kadar bit</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>Memuatkan…</translation>
    </message>
    <message>
        <source>EnableHotkeys</source>
        <translation>Kekunci pintas papan kekunci</translation>
    </message>
    <message>
        <source>EnableGlobalHotkeys</source>
        <translation>Kekunci pintas dalam aplikasi lain</translation>
    </message>
    <message>
        <source>DownloadLog</source>
        <translation>Muat turun log</translation>
    </message>
    <message>
        <source>OpenLogFolder</source>
        <translation>Buka folder log</translation>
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
        <translation>Muat turun aplikasi pendamping</translation>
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
        <translation>120 minit</translation>
    </message>
    <message>
        <source>Min15</source>
        <translation>15 minit</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>Tanpa Kehilangan</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Tinggi</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>Sederhana</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Rendah</translation>
    </message>
    <message>
        <source>NewVersionFound</source>
        <translation>Versi baharu</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Nanti</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>Pasang</translation>
    </message>
    <message>
        <source>FeedbackDescription</source>
        <translation>Terangkan masalahnya</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-mel</translation>
    </message>
    <message>
        <source>SendDeviceDetails</source>
        <translation>Hantar butiran peranti</translation>
    </message>
    <message>
        <source>SendLogs</source>
        <translation>Hantar log</translation>
    </message>
    <message>
        <source>SendCrashLogs</source>
        <translation>Hantar laporan ranap</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>Hantar</translation>
    </message>
    <message>
        <source>FeedbackSubmitSuccess</source>
        <translation>Feedback received. Our support team will reply within 24 hours on business days.</translation>
    </message>
    <message>
        <source>SendFailed</source>
        <translation>Gagal menghantar maklum balas</translation>
    </message>
    <message>
        <source>PleaseCheckNetwork</source>
        <translation>Tiada rangkaian</translation>
    </message>
    <message>
        <source>AudioMode</source>
        <translation>Mod Audio</translation>
    </message>
    <message>
        <source>AutoPowerOff</source>
        <translation>Matikan Secara Auto</translation>
    </message>
    <message>
        <source>AutoPrivacy</source>
        <translation>Privasi Auto</translation>
    </message>
    <message>
        <source>DeviceMode</source>
        <translation>Mod Peranti</translation>
    </message>
    <message>
        <source>EffectsRestore</source>
        <translation>Pulihkan Kesan</translation>
    </message>
    <message>
        <source>FactoryReset</source>
        <translation>Tetapan Semula Kilang</translation>
    </message>
    <message>
        <source>FactoryResetTips</source>
        <translation>Pulihkan kamera kepada tetapan kilang? Tetapan semasanya akan hilang.</translation>
    </message>
    <message>
        <source>IKnow</source>
        <translation>Faham</translation>
    </message>
    <message>
        <source>LowLight</source>
        <translation>Peningkatan Cahaya Malap</translation>
    </message>
    <message>
        <source>NetworkPerfLagTip</source>
        <translation>Sambungan rangkaian lemah; penjejakan mungkin lambat.</translation>
    </message>
    <message>
        <source>PalmGesture</source>
        <translation>Gerak Isyarat Tapak Tangan</translation>
    </message>
    <message>
        <source>Stabilization</source>
        <translation>Penstabilan</translation>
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
        <translation>Kelajuan Ikut</translation>
    </message>
    <message>
        <source>RollAxis</source>
        <translation>Guling</translation>
    </message>
    <message>
        <source>ExitProtect</source>
        <translation>Perlindungan Keluar</translation>
    </message>
    <message>
        <source>AutoRotate</source>
        <translation>Putar Auto</translation>
    </message>
    <message>
        <source>CameraDirection</source>
        <translation>Arah Video</translation>
    </message>
    <message>
        <source>UnionRemote</source>
        <translation>Pasangkan Alat Kawalan</translation>
    </message>
    <message>
        <source>PresetPos</source>
        <translation>Pratetap</translation>
    </message>
    <message>
        <source>PowerOnPos</source>
        <translation>Kedudukan Semasa Hidup</translation>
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
        <translation>Kosongkan</translation>
    </message>
    <message>
        <source>Meter</source>
        <translation>Pemeteran</translation>
    </message>
    <message>
        <source>FocusMode</source>
        <translation>Mod Fokus</translation>
    </message>
    <message>
        <source>WbFineTune</source>
        <translation>Penalaan Halus Imbangan Putih</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Purata</translation>
    </message>
    <message>
        <source>Central</source>
        <translation>Tengah</translation>
    </message>
    <message>
        <source>Spot</source>
        <translation>Titik</translation>
    </message>
    <message>
        <source>FaceFocus</source>
        <translation>Wajah</translation>
    </message>
    <message>
        <source>CustomFocus</source>
        <translation>Kawasan Dipilih</translation>
    </message>
    <message>
        <source>CenterFocus</source>
        <translation>Tengah</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Battery Light</translation>
    </message>
    <message>
        <source>LedIndicatorColor</source>
        <translation>Warna Penunjuk</translation>
    </message>
    <message>
        <source>TurnOffLedTips</source>
        <translation>Matikan lampu status?</translation>
    </message>
    <message>
        <source>ElectricEnoughContent</source>
        <translation>Kuasa USB yang tidak mencukupi akan mengurangkan kecerahan lampu</translation>
    </message>
    <message>
        <source>FillLight</source>
        <translation>Lampu Isian</translation>
    </message>
    <message>
        <source>LightMode</source>
        <translation>Mod Lampu</translation>
    </message>
    <message>
        <source>AmbientLight</source>
        <translation>Lampu Ambien</translation>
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
        <translation>Palet</translation>
    </message>
    <message>
        <source>FavoriteColors</source>
        <translation>Warna Kegemaran</translation>
    </message>
    <message>
        <source>Breathing</source>
        <translation>Bernafas</translation>
    </message>
    <message>
        <source>PowerOnEffect</source>
        <translation>Kesan Lampu Semasa Hidup</translation>
    </message>
    <message>
        <source>FillLightFavoriteExistTips</source>
        <translation>Warna ini sudah menjadi kegemaran</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Biru</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Hijau</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Merah</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Kuning</translation>
    </message>
    <message>
        <source>PowerOnWhenUsbConnect</source>
        <translation>Hidupkan Apabila USB Disambungkan</translation>
    </message>
    <message>
        <source>ResetName</source>
        <translation>Set Semula Nama</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Simpan</translation>
    </message>
    <message>
        <source>SingleClickSetOfPower</source>
        <translation>Tekan Sekali Butang Kuasa</translation>
    </message>
    <message>
        <source>TrackEverythingFrameSizeFailedTips</source>
        <translation>Kawasan yang dipilih terlalu kecil atau terlalu besar untuk dijejak.</translation>
    </message>
    <message>
        <source>TrackEverythingGuideTips</source>
        <translation>Lukis kotak di sekeliling perkara yang anda mahu kamera jejak.</translation>
    </message>
    <message>
        <source>TrackEverythingLostExitTips</source>
        <translation>Sasaran hilang terlalu lama; penjejakan telah tamat.</translation>
    </message>
    <message>
        <source>TrackEverythingSelectTargetFailedTips</source>
        <translation>Sasaran itu tidak dapat dipilih. Sila cuba lagi.</translation>
    </message>
    <message>
        <source>TrackEverythingTargetLostTips</source>
        <translation>Sasaran hilang, mencari…</translation>
    </message>
    <message>
        <source>YesGesture</source>
        <translation>Gerak Isyarat V</translation>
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
        <translation>Tahan untuk membandingkan dengan yang asal</translation>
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
        <translation>Paparan Asal</translation>
    </message>
    <message>
        <source>ColorGradingPalette</source>
        <translation>Penggredan Warna</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAll</source>
        <translation>Pulihkan Semua</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAllConfirm</source>
        <translation>Pulihkan setiap warna kepada lalainya?</translation>
    </message>
    <message>
        <source>ColorGradingReset</source>
        <translation>Set Semula</translation>
    </message>
    <message>
        <source>ColorGradingFilter</source>
        <translation>Penapis</translation>
    </message>
    <message>
        <source>ColorGradingStrength</source>
        <translation>Kekuatan</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>HoldToCompare</source>
        <translation>Tahan untuk Banding</translation>
    </message>
    <message>
        <source>ColorPick</source>
        <translation>Pilih warna</translation>
    </message>
    <message>
        <source>FirmwareUpgradeBatteryLow</source>
        <translation>Peranti hanya boleh dinaik taraf apabila paras bateri melebihi 50%. Sila cas dahulu.</translation>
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
        <translation>Tiada Kad SD</translation>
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
        <translation>Tiada Had</translation>
    </message>
    <message>
        <source>FPS</source>
        <translation>FPS</translation>
    </message>
    <message>
        <source>BuildInMic</source>
        <translation>Mikrofon terbina dalam</translation>
    </message>
    <message>
        <source>ExternalMic</source>
        <translation>Mikrofon luaran</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Mikrofon</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>Gandaan</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Kelantangan</translation>
    </message>
    <message>
        <source>AutoGain</source>
        <translation>Gandaan automatik</translation>
    </message>
    <message>
        <source>SdRecording</source>
        <translation>Rakaman kad SD</translation>
    </message>
    <message>
        <source>FrameRate</source>
        <translation>Kadar bingkai</translation>
    </message>
    <message>
        <source>MaxFileLength</source>
        <translation>Panjang fail maksimum</translation>
    </message>
    <message>
        <source>StartRecording</source>
        <translation>Mula merakam</translation>
    </message>
    <message>
        <source>SdRecordNotAvailable</source>
        <translation>Rakaman SD tidak boleh dilakukan dalam format pratonton semasa.</translation>
    </message>
    <message>
        <source>SdCard</source>
        <translation>Kad SD</translation>
    </message>
    <message>
        <source>FirmwareUpgrade</source>
        <translation>Naik taraf perisian tegar</translation>
    </message>
    <message>
        <source>Upgrading</source>
        <translation>Menaik taraf</translation>
    </message>
    <message>
        <source>UpgradeSuccess</source>
        <translation>Naik taraf berjaya</translation>
    </message>
    <message>
        <source>UpgradeFailed</source>
        <translation>Naik taraf gagal</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNoPackage</source>
        <translation>Tiada pakej perisian tegar ditemui untuk kamera ini. Semak sambungan rangkaian, kemudian cuba lagi.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeDisconnected</source>
        <translation>Kamera telah terputus. Palamkan semula, kemudian mulakan naik taraf sekali lagi.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeFlasherFailed</source>
        <translation>Kamera tidak menerima perisian tegar. Biarkan ia dipalamkan dan mulakan naik taraf sekali lagi.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNotFirmware</source>
        <translation>Fail ini bukan perisian tegar untuk kamera ini; tiada apa-apa ditulis. Pilih fail perisian tegar untuk model ini (atau muat turun sekali lagi), kemudian mulakan naik taraf sekali lagi.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeTimedOut</source>
        <translation>Tamat masa: kamera berhenti menjawab. Cabut, palamkan semula, kemudian mulakan naik taraf sekali lagi.</translation>
    </message>
    <message>
        <source>UpgradeTips</source>
        <translation>Pastikan kamera kekal disambungkan sehingga naik taraf selesai.</translation>
    </message>
    <message>
        <source>OfflineUpgradeFile</source>
        <translation>Naik taraf daripada fail</translation>
    </message>
    <message>
        <source>OfflineUpgradeFolder</source>
        <translation>Naik taraf daripada folder pakej</translation>
    </message>
    <message>
        <source>ContinueUpgrade</source>
        <translation>Naik taraf juga</translation>
    </message>
    <message>
        <source>FirmwareUnsupportedTips</source>
        <translation>Perisian tegar ini untuk model yang tidak disokong oleh program ini (PID %1).</translation>
    </message>
    <message>
        <source>FirmwareModelChangeTips</source>
        <translation>Perisian tegar ini untuk model lain (PID %1), bukan untuk kamera ini.</translation>
    </message>
    <message>
        <source>FirmwareWeakEvidenceTips</source>
        <translation>Kandungan fail tidak mengesahkan sasarannya.</translation>
    </message>
    <message>
        <source>ChooseNetwork</source>
        <translation>Pilih rangkaian</translation>
    </message>
    <message>
        <source>EnterPassword</source>
        <translation>Kata laluan untuk</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Sambung</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Menyambung</translation>
    </message>
    <message>
        <source>Disconnecting</source>
        <translation>Memutuskan</translation>
    </message>
    <message>
        <source>WirelessConnectFailed</source>
        <translation>Kamera tidak dapat menyertai rangkaian</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Cuba lagi</translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation>disulitkan</translation>
    </message>
    <message>
        <source>UseNetwork</source>
        <translation>Guna rangkaian</translation>
    </message>
    <message>
        <source>WirelessReconnectFailedTip</source>
        <translation>Kamera tidak dapat bersambung semula ke rangkaian.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Tutup</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Akaun</translation>
    </message>
    <message>
        <source>AddFoundNetCamera</source>
        <translation>Tambah</translation>
    </message>
    <message>
        <source>AddPicture</source>
        <translation>Tambah gambar</translation>
    </message>
    <message>
        <source>AddPlatform</source>
        <translation>Tambah platform</translation>
    </message>
    <message>
        <source>AddWirelessDevice</source>
        <translation>Tambah kamera Wi-Fi</translation>
    </message>
    <message>
        <source>AllMute</source>
        <translation>Senyapkan Semua</translation>
    </message>
    <message>
        <source>Already have an account? Sign in</source>
        <translation>Sudah ada akaun? Log masuk</translation>
    </message>
    <message>
        <source>AreaClip</source>
        <translation>Pangkas kawasan</translation>
    </message>
    <message>
        <source>AreaClipConvexTip</source>
        <translation>Lukis kawasan cembung: setiap bucu mesti membelok ke arah yang sama.</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Kembali</translation>
    </message>
    <message>
        <source>BalancedFirst</source>
        <translation>Seimbang</translation>
    </message>
    <message>
        <source>Beauty</source>
        <translation>Kecantikan</translation>
    </message>
    <message>
        <source>By continuing you accept the</source>
        <translation>Dengan meneruskan, anda menerima</translation>
    </message>
    <message>
        <source>CameraDisconnectedText</source>
        <translation>Kamera terputus. Pasangkan semula atau sambung semula untuk melihat gambarnya.</translation>
    </message>
    <message>
        <source>CameraOccupiedText</source>
        <translation>Kamera sedang digunakan oleh aplikasi lain.</translation>
    </message>
    <message>
        <source>CameraUpgradingText</source>
        <translation>Perisian tegar kamera sedang dinaik taraf; gambarnya akan kembali apabila naik taraf selesai.</translation>
    </message>
    <message>
        <source>Change e-mail address</source>
        <translation>Tukar alamat e-mel</translation>
    </message>
    <message>
        <source>Change mobile number</source>
        <translation>Tukar nombor telefon bimbit</translation>
    </message>
    <message>
        <source>Change password</source>
        <translation>Tukar kata laluan</translation>
    </message>
    <message>
        <source>Choose an avatar</source>
        <translation>Pilih avatar</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Teruskan</translation>
    </message>
    <message>
        <source>Continue with Apple</source>
        <translation>Teruskan dengan Apple</translation>
    </message>
    <message>
        <source>Continue with Google</source>
        <translation>Teruskan dengan Google</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Salin</translation>
    </message>
    <message>
        <source>Create account</source>
        <translation>Cipta akaun</translation>
    </message>
    <message>
        <source>Create an account</source>
        <translation>Cipta akaun</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Tersuai</translation>
    </message>
    <message>
        <source>CustomThemePlaceholder</source>
        <translation>Tema dalam satu baris</translation>
    </message>
    <message>
        <source>CustomizedText</source>
        <translation>Tersuai</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Padam</translation>
    </message>
    <message>
        <source>DeviceModel</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>DeviceZoomNear</source>
        <translation>Dekat</translation>
    </message>
    <message>
        <source>DeviceZoomUnavailable</source>
        <translation>Zum peranti tidak tersedia pada resolusi semasa</translation>
    </message>
    <message>
        <source>DeviceZoomWide</source>
        <translation>Lebar</translation>
    </message>
    <message>
        <source>E-mail address</source>
        <translation>Alamat e-mel</translation>
    </message>
    <message>
        <source>E-mail address: </source>
        <translation>Alamat e-mel: </translation>
    </message>
    <message>
        <source>E-mail code</source>
        <translation>Kod e-mel</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Enter a valid e-mail address.</source>
        <translation>Masukkan alamat e-mel yang sah.</translation>
    </message>
    <message>
        <source>Enter a valid mobile number.</source>
        <translation>Masukkan nombor telefon bimbit yang sah.</translation>
    </message>
    <message>
        <source>Enter the same password twice, at most 40 characters.</source>
        <translation>Masukkan kata laluan yang sama dua kali, maksimum 40 aksara.</translation>
    </message>
    <message>
        <source>Enter your password.</source>
        <translation>Masukkan kata laluan anda.</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Eksport</translation>
    </message>
    <message>
        <source>ExtraDescription</source>
        <translation>Perkara lain (pilihan)</translation>
    </message>
    <message>
        <source>Face</source>
        <translation>Wajah</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>Perempuan</translation>
    </message>
    <message>
        <source>FirewallWarningText</source>
        <translation>Tembok api menyekat sambungan ke kamera Wi-Fi. Benarkan VANTREL STUDIO dalam tetapan tembok api.</translation>
    </message>
    <message>
        <source>FirewallWarningTitle</source>
        <translation>Akses rangkaian disekat</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>Lupa kata laluan?</translation>
    </message>
    <message>
        <source>FoundNetCameraAddFailed</source>
        <translation>Tidak dapat bersambung ke:</translation>
    </message>
    <message>
        <source>FoundNetCameras</source>
        <translation>Kamera dalam rangkaian ini</translation>
    </message>
    <message>
        <source>Generate</source>
        <translation>Jana</translation>
    </message>
    <message>
        <source>GeneratingScript</source>
        <translation>Menulis skrip anda…</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>Inspiration</source>
        <translation>Inspirasi</translation>
    </message>
    <message>
        <source>KeyAiFollow</source>
        <translation>Penjejakan AI hidup/mati</translation>
    </message>
    <message>
        <source>KeyCenter</source>
        <translation>Tengah</translation>
    </message>
    <message>
        <source>KeyDown</source>
        <translation>Pusing ke bawah</translation>
    </message>
    <message>
        <source>KeyLarge</source>
        <translation>Zum masuk</translation>
    </message>
    <message>
        <source>KeyLeft</source>
        <translation>Pusing ke kiri</translation>
    </message>
    <message>
        <source>KeyPresetPos</source>
        <translation>Pergi ke kedudukan pratetap</translation>
    </message>
    <message>
        <source>KeyReduce</source>
        <translation>Zum keluar</translation>
    </message>
    <message>
        <source>KeyRight</source>
        <translation>Pusing ke kanan</translation>
    </message>
    <message>
        <source>KeySwitchDevice</source>
        <translation>Tukar ke kamera</translation>
    </message>
    <message>
        <source>KeyUp</source>
        <translation>Pusing ke atas</translation>
    </message>
    <message>
        <source>LandscapeModeText</source>
        <translation>Nisbah aspek awal ialah 16:9; ia boleh ditukar dalam tetapan global.</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Langsung</translation>
    </message>
    <message>
        <source>LiveErrorText</source>
        <translation>Strim langsung gagal. Sila semak rangkaian atau konfigurasi strim anda.</translation>
    </message>
    <message>
        <source>LiveMode</source>
        <translation>Mod Langsung</translation>
    </message>
    <message>
        <source>LiveText</source>
        <translation>Langsung</translation>
    </message>
    <message>
        <source>LowLatencyFirst</source>
        <translation>Kependaman Rendah</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>Lelaki</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>Me</source>
        <translation>Saya</translation>
    </message>
    <message>
        <source>Min1</source>
        <translation>1 minit</translation>
    </message>
    <message>
        <source>Min10s</source>
        <translation>10 saat</translation>
    </message>
    <message>
        <source>Mobile number</source>
        <translation>Nombor telefon bimbit</translation>
    </message>
    <message>
        <source>Mobile number: </source>
        <translation>Nombor telefon bimbit: </translation>
    </message>
    <message>
        <source>MonitorUnavailable</source>
        <translation>Pemantauan tidak boleh dimainkan pada pembesar suara ini.</translation>
    </message>
    <message>
        <source>Monitoring</source>
        <translation>Pemantauan</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Lagi</translation>
    </message>
    <message>
        <source>BringForward</source>
        <translation>Bawa ke hadapan</translation>
    </message>
    <message>
        <source>SendBackward</source>
        <translation>Hantar ke belakang</translation>
    </message>
    <message>
        <source>BringToFront</source>
        <translation>Bawa ke paling hadapan</translation>
    </message>
    <message>
        <source>SendToBack</source>
        <translation>Hantar ke paling belakang</translation>
    </message>
    <message>
        <source>MultiView</source>
        <translation>Paparan berbilang</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Senyap</translation>
    </message>
    <message>
        <source>MuteMode</source>
        <translation>Audio Mati</translation>
    </message>
    <message>
        <source>NetDeviceConflictTips</source>
        <translation>Peranti lain di %2 menjawab sebagai kamera “%1”, yang disambungkan di %3. Peranti itu tidak disambungkan.</translation>
    </message>
    <message>
        <source>NetDeviceConflictUntrustedTips</source>
        <translation>Peranti lain di %2 menjawab sebagai kamera “%1”, yang disambungkan di %3. Peranti itu tidak disambungkan. Untuk membenarkan hanya kamera anda sendiri bersambung sebagai “%1”, alih keluar kamera itu dan tambahkannya semula.</translation>
    </message>
    <message>
        <source>NetDeviceImpostorTips</source>
        <translation>Peranti di %2 (%3) menjawab sebagai kamera tersimpan “%1”, tetapi ia bukan kamera itu. Peranti itu tidak disambungkan.</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Tidak pernah</translation>
    </message>
    <message>
        <source>New e-mail address</source>
        <translation>Alamat e-mel baharu</translation>
    </message>
    <message>
        <source>New mobile number</source>
        <translation>Nombor telefon bimbit baharu</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>Kata laluan baharu</translation>
    </message>
    <message>
        <source>New password again</source>
        <translation>Ulang kata laluan baharu</translation>
    </message>
    <message>
        <source>Nickname</source>
        <translation>Nama panggilan</translation>
    </message>
    <message>
        <source>NoFoundNetCameraTips</source>
        <translation>Belum ada kamera baharu yang menjawab dalam rangkaian ini.</translation>
    </message>
    <message>
        <source>NoRemind</source>
        <translation>Jangan ingatkan saya lagi</translation>
    </message>
    <message>
        <source>NoWirelessCandidateTips</source>
        <translation>Pasangkan kamera Wi-Fi melalui USB: ia akan disenaraikan di sini untuk diberikan rangkaian.</translation>
    </message>
    <message>
        <source>NoiseReductionMode</source>
        <translation>Pengurangan Hingar</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Tiada</translation>
    </message>
    <message>
        <source>Not specified</source>
        <translation>Tidak dinyatakan</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>Mati</translation>
    </message>
    <message>
        <source>Origin</source>
        <translation>Bunyi asal</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Kata laluan</translation>
    </message>
    <message>
        <source>Password (at most 40 characters)</source>
        <translation>Kata laluan (maksimum 40 aksara)</translation>
    </message>
    <message>
        <source>Password again</source>
        <translation>Ulang kata laluan</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Nombor telefon</translation>
    </message>
    <message>
        <source>PickupMode</source>
        <translation>Audio Hidup</translation>
    </message>
    <message>
        <source>PickupWithVideoMode</source>
        <translation>Ikut Video</translation>
    </message>
    <message>
        <source>PortraitTracking</source>
        <translation>Penjejakan Manusia</translation>
    </message>
    <message>
        <source>PresetPosAdd</source>
        <translation>Tambah</translation>
    </message>
    <message>
        <source>PresetPosCount</source>
        <translation>Pratetap %1 daripada %2</translation>
    </message>
    <message>
        <source>PresetPosDeleteTips</source>
        <translation>Padam pratetap %1?</translation>
    </message>
    <message>
        <source>PresetPosEmptyTips</source>
        <translation>Belum ada pratetap: halakan kamera dan tambah satu.</translation>
    </message>
    <message>
        <source>PreviewOpenFailedText</source>
        <translation>Gambar kamera tidak dapat dibuka.</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>Privasi</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Dasar Privasi</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Profil</translation>
    </message>
    <message>
        <source>PurchaseChannel</source>
        <translation>Tempat pembelian</translation>
    </message>
    <message>
        <source>RecordButtonText</source>
        <translation>Rakam</translation>
    </message>
    <message>
        <source>RecordFpsLimit</source>
        <translation>Rakaman menyokong sehingga 4K30FPS</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Muat semula</translation>
    </message>
    <message>
        <source>Refreshing</source>
        <translation>Memuat semula…</translation>
    </message>
    <message>
        <source>Regenerate</source>
        <translation>Jana semula</translation>
    </message>
    <message>
        <source>Resend (%1 s)</source>
        <translation>Hantar semula (%1 s)</translation>
    </message>
    <message>
        <source>Reset password</source>
        <translation>Set semula kata laluan</translation>
    </message>
    <message>
        <source>RestartPC</source>
        <translation>Mula Semula</translation>
    </message>
    <message>
        <source>RestartPCContext</source>
        <translation>Mulakan semula aplikasi untuk menggunakan kamera maya.</translation>
    </message>
    <message>
        <source>RtmpName</source>
        <translation>Nama</translation>
    </message>
    <message>
        <source>RtmpUrl</source>
        <translation>URL pelayan</translation>
    </message>
    <message>
        <source>SMS code</source>
        <translation>Kod SMS</translation>
    </message>
    <message>
        <source>Screenshot</source>
        <translation>Tangkapan skrin</translation>
    </message>
    <message>
        <source>SearchNetCameras</source>
        <translation>Cari semula</translation>
    </message>
    <message>
        <source>Send code</source>
        <translation>Hantar kod</translation>
    </message>
    <message>
        <source>SerialNumber</source>
        <translation>Nombor siri</translation>
    </message>
    <message>
        <source>ShowWifiSignalInfo</source>
        <translation>Tunjukkan Maklumat Isyarat Wi-Fi</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Log masuk</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Log keluar</translation>
    </message>
    <message>
        <source>Sign out of this account on this computer?</source>
        <translation>Log keluar daripada akaun ini pada komputer ini?</translation>
    </message>
    <message>
        <source>Signed in with Apple</source>
        <translation>Log masuk dengan Apple</translation>
    </message>
    <message>
        <source>Signed in with Google</source>
        <translation>Log masuk dengan Google</translation>
    </message>
    <message>
        <source>SingleView</source>
        <translation>Paparan tunggal</translation>
    </message>
    <message>
        <source>StabilityFirst</source>
        <translation>Kestabilan</translation>
    </message>
    <message>
        <source>StartSdRecording</source>
        <translation>Mula Merakam (Kad SD)</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Henti</translation>
    </message>
    <message>
        <source>StopRecord</source>
        <translation>Henti</translation>
    </message>
    <message>
        <source>StopVirCameraText</source>
        <translation>Adakah anda pasti mahu berhenti menjadikan kamera ini kamera maya?</translation>
    </message>
    <message>
        <source>StreamKey</source>
        <translation>Kunci strim</translation>
    </message>
    <message>
        <source>Terms of Service</source>
        <translation>Terma Perkhidmatan</translation>
    </message>
    <message>
        <source>The code has at least 4 characters.</source>
        <translation>Kod mempunyai sekurang-kurangnya 4 aksara.</translation>
    </message>
    <message>
        <source>Tracking</source>
        <translation>Penjejakan</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>Nyahsenyap</translation>
    </message>
    <message>
        <source>UpgradeMode</source>
        <translation>Mod naik taraf</translation>
    </message>
    <message>
        <source>UpgradeModeTips</source>
        <translation>Kamera ini dalam mod naik taraf: ia menunggu perisian tegar baharu dan tidak menawarkan apa-apa lagi sehingga naik taraf selesai.</translation>
    </message>
    <message>
        <source>Verification code</source>
        <translation>Kod pengesahan</translation>
    </message>
    <message>
        <source>VirtualCamera</source>
        <translation>Kamera maya</translation>
    </message>
    <message>
        <source>VirtualCameraGuide</source>
        <translation>Benarkan sambungan kamera %1 (%2).</translation>
    </message>
    <message>
        <source>WaitToAuthorize</source>
        <translation>Menunggu kebenaran daripada %1...</translation>
    </message>
    <message>
        <source>and the</source>
        <translation>dan</translation>
    </message>
    <message>
        <source>RemoteControlConnected</source>
        <translation>Alat kawalan jauh disambungkan.</translation>
    </message>
    <message>
        <source>RemoteControlNotConnectedTip</source>
        <translation>Tiada alat kawalan jauh disambungkan. Pasangkan penerima USBnya ke komputer ini.</translation>
    </message>
    <message>
        <source>PerfLevelGood</source>
        <translation>Baik</translation>
    </message>
    <message>
        <source>PerfLevelMid</source>
        <translation>Terhad</translation>
    </message>
    <message>
        <source>PerfLevelBad</source>
        <translation>Lemah</translation>
    </message>
    <message>
        <source>PreviewConnectingText</source>
        <translation>Menyambung…</translation>
    </message>
    <message>
        <source>PreviewUpgradeModeText</source>
        <translation>Kamera ini dalam mod naik taraf dan tidak menunjukkan gambar sehingga perisian tegarnya dipasang. Buka Peranti untuk menaik tarafnya.</translation>
    </message>
    <message>
        <source>WirelessKeyRefusedTips</source>
        <translation>Rangkaian “%1” menolak kata laluan. Semak kata laluan (huruf dan huruf besar/kecil seperti pada penghala), kemudian cuba semula; atau batal dan gunakan kamera melalui USB.</translation>
    </message>
    <message>
        <source>WirelessNeverJoinedTips</source>
        <translation>Kamera menerima kata laluan tetapi tidak menyertai “%1” dalam masa. Dekatkan kamera dengan penghala dan pastikan rangkaian dihidupkan, kemudian cuba semula; atau batal dan gunakan kamera melalui USB.</translation>
    </message>
    <message>
        <source>LiveReconnectingText</source>
        <translation>Sambungan terputus. Menyambung semula (cubaan %1 daripada %2)…</translation>
    </message>
    <message>
        <source>LiveReconnectFailedText</source>
        <translation>Strim terhenti: ia tidak dapat disambung semula. Semak rangkaian dan pelayan anda, kemudian mulakannya semula.</translation>
    </message>
    <message>
        <source>PreviewNoVideoText</source>
        <translation>%1 disambungkan tetapi tidak memberikan video. Pasangkannya semula; jika masih tiada gambar, pastikan tiada program lain yang menggunakannya.</translation>
    </message>
</context>
</TS>
