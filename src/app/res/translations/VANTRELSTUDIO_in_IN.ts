<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="id_ID">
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
        <translation>Balik</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>Cermin</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Rekam</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Pengaturan</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Batal</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Konfirmasi</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Bahasa</translation>
    </message>
    <message>
        <source>Min60</source>
        <translation>60 menit</translation>
    </message>
    <message>
        <source>Min30</source>
        <translation>30 menit</translation>
    </message>
    <message>
        <source>TooltipMiniLayout</source>
        <translation>Tata Letak Ringkas</translation>
    </message>
    <message>
        <source>TooltipOpenPreviewWindow</source>
        <translation>Buka Jendela Pratinjau Terpisah</translation>
    </message>
    <message>
        <source>TooltipExitPreviewWindow</source>
        <translation>Tutup Jendela Pratinjau Terpisah</translation>
    </message>
    <message>
        <source>TooltipGlobalSettings</source>
        <translation>Pengaturan Global</translation>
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
        <translation>Nama perangkat</translation>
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
        <translation>Perbarui</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Perangkat</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Perangkat</translation>
    </message>
    <message>
        <source>RemoteControl</source>
        <translation>Remote kontrol</translation>
    </message>
    <message>
        <source>NoDeviceTips</source>
        <translation>Belum ada kamera. Colokkan kamera melalui USB atau tambahkan kamera Wi-Fi.</translation>
    </message>
    <message>
        <source>SwitchConnection</source>
        <translation>Beralih antara USB dan Wi-Fi</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Sambungkan ulang</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Putuskan</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Hapus</translation>
    </message>
    <message>
        <source>CopySuccess</source>
        <translation>Disalin</translation>
    </message>
    <message>
        <source>ConnectionStatus</source>
        <translation>Koneksi</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>WirelessConnected</source>
        <translation>Tersambung melalui Wi-Fi</translation>
    </message>
    <message>
        <source>UsbConnected</source>
        <translation>USB tersambung</translation>
    </message>
    <message>
        <source>UsbConnectedTips</source>
        <translation>Kamera kini juga tersambung melalui USB. Gunakan koneksi USB?</translation>
    </message>
    <message>
        <source>UseUsb</source>
        <translation>Gunakan USB</translation>
    </message>
    <message>
        <source>KeepWireless</source>
        <translation>Tetap Wi-Fi</translation>
    </message>
    <message>
        <source>UsbNotConnectedTips</source>
        <translation>Sambungkan kamera dengan kabel USB, lalu beralih lagi.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ConnectWirelessDevice</source>
        <translation>Sambungkan kamera nirkabel</translation>
    </message>
    <message>
        <source>ConnectWirelessDeviceTips</source>
        <translation>Kamera ini dapat bekerja melalui Wi-Fi. Atur koneksi Wi-Fi-nya agar dapat digunakan tanpa kabel.</translation>
    </message>
    <message>
        <source>ResetFailed</source>
        <translation>Reset gagal</translation>
    </message>
    <message>
        <source>ResetSuccess</source>
        <translation>Dikembalikan ke setelan pabrik</translation>
    </message>
    <message>
        <source>ResetRestartTips</source>
        <translation>Kamera akan dimulai ulang sekarang.</translation>
    </message>
    <message>
        <source>KeyMapping</source>
        <translation>Pemetaan tombol</translation>
    </message>
    <message>
        <source>KeyMappingTips</source>
        <translation>Tekan tombol pada remote untuk melihat fungsinya.</translation>
    </message>
    <message>
        <source>RemoteControlSetting</source>
        <translation>Pengaturan remote kontrol</translation>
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
        <translation>Eksposur</translation>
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
        <translation>Otomatis</translation>
    </message>
    <message>
        <source>AntiFlicker</source>
        <translation>Anti-kedip</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>HdmiOutput</source>
        <translation>Output HDMI</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Tersambung</translation>
    </message>
    <message>
        <source>NotConnected</source>
        <translation>Tidak Tersambung</translation>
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
        <translation>Kunci Eksposur</translation>
    </message>
    <message>
        <source>WhiteBalanceLock</source>
        <translation>Kunci White Balance</translation>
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
        <translation>Rasio aspek</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Merekam</translation>
    </message>
    <message>
        <source>LiveStreaming</source>
        <translation>Siaran langsung</translation>
    </message>
    <message>
        <source>Hotkey</source>
        <translation>Tombol Pintas</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Masukan</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Tampilan</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Tentang</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>Lanskap 16:9</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>Potret 9:16</translation>
    </message>
    <message>
        <source>SegmentDuration</source>
        <translation>Durasi segmen</translation>
    </message>
    <message>
        <source>RecordQuality</source>
        <translation>Kualitas rekaman</translation>
    </message>
    <message>
        <source>ChangeFolder</source>
        <translation>Ganti folder</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Resolusi</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>Bitrate</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>Memuat…</translation>
    </message>
    <message>
        <source>EnableHotkeys</source>
        <translation>Tombol pintas keyboard</translation>
    </message>
    <message>
        <source>EnableGlobalHotkeys</source>
        <translation>Tombol pintas di aplikasi lain</translation>
    </message>
    <message>
        <source>DownloadLog</source>
        <translation>Unduh log</translation>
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
        <translation>Unduh aplikasi pendamping</translation>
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
        <translation>120 menit</translation>
    </message>
    <message>
        <source>Min15</source>
        <translation>15 menit</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>Lossless</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Tinggi</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>Sedang</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Rendah</translation>
    </message>
    <message>
        <source>NewVersionFound</source>
        <translation>Versi baru</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Nanti</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>Instal</translation>
    </message>
    <message>
        <source>FeedbackDescription</source>
        <translation>Jelaskan masalahnya</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>SendDeviceDetails</source>
        <translation>Kirim detail perangkat</translation>
    </message>
    <message>
        <source>SendLogs</source>
        <translation>Kirim log</translation>
    </message>
    <message>
        <source>SendCrashLogs</source>
        <translation>Kirim laporan crash</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>Kirim</translation>
    </message>
    <message>
        <source>FeedbackSubmitSuccess</source>
        <translation>Feedback received. Our support team will reply within 24 hours on business days.</translation>
    </message>
    <message>
        <source>SendFailed</source>
        <translation>Gagal mengirim masukan</translation>
    </message>
    <message>
        <source>PleaseCheckNetwork</source>
        <translation>Tidak ada jaringan</translation>
    </message>
    <message>
        <source>AudioMode</source>
        <translation>Mode Audio</translation>
    </message>
    <message>
        <source>AutoPowerOff</source>
        <translation>Mati Otomatis</translation>
    </message>
    <message>
        <source>AutoPrivacy</source>
        <translation>Privasi Otomatis</translation>
    </message>
    <message>
        <source>DeviceMode</source>
        <translation>Mode Perangkat</translation>
    </message>
    <message>
        <source>EffectsRestore</source>
        <translation>Pulihkan Efek</translation>
    </message>
    <message>
        <source>FactoryReset</source>
        <translation>Reset Pabrik</translation>
    </message>
    <message>
        <source>FactoryResetTips</source>
        <translation>Kembalikan kamera ke setelan pabrik? Setelan saat ini akan hilang.</translation>
    </message>
    <message>
        <source>IKnow</source>
        <translation>Mengerti</translation>
    </message>
    <message>
        <source>LowLight</source>
        <translation>Peningkatan Cahaya Rendah</translation>
    </message>
    <message>
        <source>NetworkPerfLagTip</source>
        <translation>Koneksi jaringan lemah; pelacakan mungkin tertunda.</translation>
    </message>
    <message>
        <source>PalmGesture</source>
        <translation>Gestur Telapak</translation>
    </message>
    <message>
        <source>Stabilization</source>
        <translation>Stabilisasi</translation>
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
        <translation>Kecepatan Ikuti</translation>
    </message>
    <message>
        <source>RollAxis</source>
        <translation>Roll</translation>
    </message>
    <message>
        <source>ExitProtect</source>
        <translation>Proteksi Keluar</translation>
    </message>
    <message>
        <source>AutoRotate</source>
        <translation>Putar Otomatis</translation>
    </message>
    <message>
        <source>CameraDirection</source>
        <translation>Arah Video</translation>
    </message>
    <message>
        <source>UnionRemote</source>
        <translation>Pasangkan Remote</translation>
    </message>
    <message>
        <source>PresetPos</source>
        <translation>Preset</translation>
    </message>
    <message>
        <source>PowerOnPos</source>
        <translation>Posisi saat Menyala</translation>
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
        <translation>Hapus</translation>
    </message>
    <message>
        <source>Meter</source>
        <translation>Pengukuran</translation>
    </message>
    <message>
        <source>FocusMode</source>
        <translation>Mode Fokus</translation>
    </message>
    <message>
        <source>WbFineTune</source>
        <translation>Penyesuaian Halus White Balance</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Rata-rata</translation>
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
        <translation>Area Terpilih</translation>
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
        <translation>Warna Indikator</translation>
    </message>
    <message>
        <source>TurnOffLedTips</source>
        <translation>Matikan lampu status?</translation>
    </message>
    <message>
        <source>ElectricEnoughContent</source>
        <translation>Daya USB yang kurang akan mengurangi kecerahan lampu</translation>
    </message>
    <message>
        <source>FillLight</source>
        <translation>Lampu Pengisi</translation>
    </message>
    <message>
        <source>LightMode</source>
        <translation>Mode Lampu</translation>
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
        <translation>Warna Favorit</translation>
    </message>
    <message>
        <source>Breathing</source>
        <translation>Bernapas</translation>
    </message>
    <message>
        <source>PowerOnEffect</source>
        <translation>Efek Lampu saat Menyala</translation>
    </message>
    <message>
        <source>FillLightFavoriteExistTips</source>
        <translation>Warna ini sudah menjadi favorit</translation>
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
        <translation>Nyalakan saat USB Tersambung</translation>
    </message>
    <message>
        <source>ResetName</source>
        <translation>Reset Nama</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Simpan</translation>
    </message>
    <message>
        <source>SingleClickSetOfPower</source>
        <translation>Tekan Sekali Tombol Daya</translation>
    </message>
    <message>
        <source>TrackEverythingFrameSizeFailedTips</source>
        <translation>Area yang dipilih terlalu kecil atau terlalu besar untuk dilacak.</translation>
    </message>
    <message>
        <source>TrackEverythingGuideTips</source>
        <translation>Gambar kotak di sekitar objek yang ingin dilacak kamera.</translation>
    </message>
    <message>
        <source>TrackEverythingLostExitTips</source>
        <translation>Target hilang terlalu lama; pelacakan dihentikan.</translation>
    </message>
    <message>
        <source>TrackEverythingSelectTargetFailedTips</source>
        <translation>Target tersebut tidak dapat dipilih. Silakan coba lagi.</translation>
    </message>
    <message>
        <source>TrackEverythingTargetLostTips</source>
        <translation>Target hilang, mencari…</translation>
    </message>
    <message>
        <source>YesGesture</source>
        <translation>Gestur V</translation>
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
        <translation>Tahan untuk membandingkan dengan aslinya</translation>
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
        <translation>Tampilan Asli</translation>
    </message>
    <message>
        <source>ColorGradingPalette</source>
        <translation>Gradasi Warna</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAll</source>
        <translation>Pulihkan Semua</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAllConfirm</source>
        <translation>Kembalikan semua warna ke default?</translation>
    </message>
    <message>
        <source>ColorGradingReset</source>
        <translation>Atur Ulang</translation>
    </message>
    <message>
        <source>ColorGradingFilter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>ColorGradingStrength</source>
        <translation>Intensitas</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>HoldToCompare</source>
        <translation>Tahan untuk Membandingkan</translation>
    </message>
    <message>
        <source>ColorPick</source>
        <translation>Pilih warna</translation>
    </message>
    <message>
        <source>FirmwareUpgradeBatteryLow</source>
        <translation>Perangkat hanya dapat diperbarui jika level baterai di atas 50%. Harap isi daya terlebih dahulu.</translation>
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
        <translation>Tidak Ada Kartu SD</translation>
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
        <translation>Tanpa Batas</translation>
    </message>
    <message>
        <source>FPS</source>
        <translation>FPS</translation>
    </message>
    <message>
        <source>BuildInMic</source>
        <translation>Mikrofon internal</translation>
    </message>
    <message>
        <source>ExternalMic</source>
        <translation>Mikrofon eksternal</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Mikrofon</translation>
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
        <translation>Gain otomatis</translation>
    </message>
    <message>
        <source>SdRecording</source>
        <translation>Perekaman kartu SD</translation>
    </message>
    <message>
        <source>FrameRate</source>
        <translation>Frame rate</translation>
    </message>
    <message>
        <source>MaxFileLength</source>
        <translation>Durasi file maksimum</translation>
    </message>
    <message>
        <source>StartRecording</source>
        <translation>Mulai merekam</translation>
    </message>
    <message>
        <source>SdRecordNotAvailable</source>
        <translation>Perekaman SD tidak dapat dilakukan pada format pratinjau saat ini.</translation>
    </message>
    <message>
        <source>SdCard</source>
        <translation>Kartu SD</translation>
    </message>
    <message>
        <source>FirmwareUpgrade</source>
        <translation>Pembaruan firmware</translation>
    </message>
    <message>
        <source>Upgrading</source>
        <translation>Memperbarui</translation>
    </message>
    <message>
        <source>UpgradeSuccess</source>
        <translation>Pembaruan berhasil</translation>
    </message>
    <message>
        <source>UpgradeFailed</source>
        <translation>Pembaruan gagal</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNoPackage</source>
        <translation>Paket firmware untuk kamera ini tidak ditemukan. Periksa koneksi jaringan, lalu coba lagi.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeDisconnected</source>
        <translation>Kamera terputus. Colokkan kembali, lalu mulai pembaruan lagi.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeFlasherFailed</source>
        <translation>Kamera tidak menerima firmware. Biarkan tetap tercolok dan mulai pembaruan lagi.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNotFirmware</source>
        <translation>File ini bukan firmware untuk kamera ini; tidak ada yang ditulis. Pilih file firmware untuk model ini (atau unduh lagi), lalu mulai pembaruan lagi.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeTimedOut</source>
        <translation>Waktu habis: kamera berhenti merespons. Cabut, colokkan kembali, lalu mulai pembaruan lagi.</translation>
    </message>
    <message>
        <source>UpgradeTips</source>
        <translation>Biarkan kamera tetap tersambung hingga pembaruan selesai.</translation>
    </message>
    <message>
        <source>OfflineUpgradeFile</source>
        <translation>Perbarui dari file</translation>
    </message>
    <message>
        <source>OfflineUpgradeFolder</source>
        <translation>Perbarui dari folder paket</translation>
    </message>
    <message>
        <source>ContinueUpgrade</source>
        <translation>Tetap perbarui</translation>
    </message>
    <message>
        <source>FirmwareUnsupportedTips</source>
        <translation>Firmware ini untuk model yang tidak didukung program ini (PID %1).</translation>
    </message>
    <message>
        <source>FirmwareModelChangeTips</source>
        <translation>Firmware ini untuk model lain (PID %1), bukan untuk kamera ini.</translation>
    </message>
    <message>
        <source>FirmwareWeakEvidenceTips</source>
        <translation>Isi file tidak memastikan perangkat tujuannya.</translation>
    </message>
    <message>
        <source>ChooseNetwork</source>
        <translation>Pilih jaringan</translation>
    </message>
    <message>
        <source>EnterPassword</source>
        <translation>Kata sandi untuk</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Sambungkan</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Menyambungkan</translation>
    </message>
    <message>
        <source>Disconnecting</source>
        <translation>Memutuskan</translation>
    </message>
    <message>
        <source>WirelessConnectFailed</source>
        <translation>Kamera tidak dapat bergabung ke jaringan</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Coba lagi</translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation>terenkripsi</translation>
    </message>
    <message>
        <source>UseNetwork</source>
        <translation>Gunakan jaringan</translation>
    </message>
    <message>
        <source>WirelessReconnectFailedTip</source>
        <translation>Kamera tidak dapat tersambung ulang ke jaringan.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Tutup</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Akun</translation>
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
        <translation>Bisukan Semua</translation>
    </message>
    <message>
        <source>Already have an account? Sign in</source>
        <translation>Sudah punya akun? Masuk</translation>
    </message>
    <message>
        <source>AreaClip</source>
        <translation>Pangkas area</translation>
    </message>
    <message>
        <source>AreaClipConvexTip</source>
        <translation>Gambar area cembung: setiap sudut harus berbelok ke arah yang sama.</translation>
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
        <translation>Dengan melanjutkan, Anda menyetujui</translation>
    </message>
    <message>
        <source>CameraDisconnectedText</source>
        <translation>Kamera terputus. Colokkan lagi atau sambungkan ulang untuk melihat gambarnya.</translation>
    </message>
    <message>
        <source>CameraOccupiedText</source>
        <translation>Kamera sedang digunakan oleh aplikasi lain.</translation>
    </message>
    <message>
        <source>CameraUpgradingText</source>
        <translation>Firmware kamera sedang diperbarui; gambarnya akan kembali setelah pembaruan selesai.</translation>
    </message>
    <message>
        <source>Change e-mail address</source>
        <translation>Ubah alamat email</translation>
    </message>
    <message>
        <source>Change mobile number</source>
        <translation>Ubah nomor ponsel</translation>
    </message>
    <message>
        <source>Change password</source>
        <translation>Ubah kata sandi</translation>
    </message>
    <message>
        <source>Choose an avatar</source>
        <translation>Pilih avatar</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Lanjutkan</translation>
    </message>
    <message>
        <source>Continue with Apple</source>
        <translation>Lanjutkan dengan Apple</translation>
    </message>
    <message>
        <source>Continue with Google</source>
        <translation>Lanjutkan dengan Google</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Salin</translation>
    </message>
    <message>
        <source>Create account</source>
        <translation>Buat akun</translation>
    </message>
    <message>
        <source>Create an account</source>
        <translation>Buat akun</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Kustom</translation>
    </message>
    <message>
        <source>CustomThemePlaceholder</source>
        <translation>Tema dalam satu baris</translation>
    </message>
    <message>
        <source>CustomizedText</source>
        <translation>Kustom</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Hapus</translation>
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
        <translation>Zoom perangkat tidak tersedia pada resolusi saat ini</translation>
    </message>
    <message>
        <source>DeviceZoomWide</source>
        <translation>Lebar</translation>
    </message>
    <message>
        <source>E-mail address</source>
        <translation>Alamat email</translation>
    </message>
    <message>
        <source>E-mail address: </source>
        <translation>Alamat email: </translation>
    </message>
    <message>
        <source>E-mail code</source>
        <translation>Kode email</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Enter a valid e-mail address.</source>
        <translation>Masukkan alamat email yang valid.</translation>
    </message>
    <message>
        <source>Enter a valid mobile number.</source>
        <translation>Masukkan nomor ponsel yang valid.</translation>
    </message>
    <message>
        <source>Enter the same password twice, at most 40 characters.</source>
        <translation>Masukkan kata sandi yang sama dua kali, maksimal 40 karakter.</translation>
    </message>
    <message>
        <source>Enter your password.</source>
        <translation>Masukkan kata sandi Anda.</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Ekspor</translation>
    </message>
    <message>
        <source>ExtraDescription</source>
        <translation>Hal lain (opsional)</translation>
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
        <translation>Firewall memblokir koneksi ke kamera Wi-Fi. Izinkan VANTREL STUDIO di pengaturan firewall.</translation>
    </message>
    <message>
        <source>FirewallWarningTitle</source>
        <translation>Akses jaringan diblokir</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>Lupa kata sandi?</translation>
    </message>
    <message>
        <source>FoundNetCameraAddFailed</source>
        <translation>Tidak dapat tersambung ke:</translation>
    </message>
    <message>
        <source>FoundNetCameras</source>
        <translation>Kamera di jaringan ini</translation>
    </message>
    <message>
        <source>Generate</source>
        <translation>Buat</translation>
    </message>
    <message>
        <source>GeneratingScript</source>
        <translation>Menulis skrip Anda…</translation>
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
        <translation>Pelacakan AI aktif/nonaktif</translation>
    </message>
    <message>
        <source>KeyCenter</source>
        <translation>Tengah</translation>
    </message>
    <message>
        <source>KeyDown</source>
        <translation>Putar ke bawah</translation>
    </message>
    <message>
        <source>KeyLarge</source>
        <translation>Perbesar</translation>
    </message>
    <message>
        <source>KeyLeft</source>
        <translation>Putar ke kiri</translation>
    </message>
    <message>
        <source>KeyPresetPos</source>
        <translation>Ke posisi preset</translation>
    </message>
    <message>
        <source>KeyReduce</source>
        <translation>Perkecil</translation>
    </message>
    <message>
        <source>KeyRight</source>
        <translation>Putar ke kanan</translation>
    </message>
    <message>
        <source>KeySwitchDevice</source>
        <translation>Beralih ke kamera</translation>
    </message>
    <message>
        <source>KeyUp</source>
        <translation>Putar ke atas</translation>
    </message>
    <message>
        <source>LandscapeModeText</source>
        <translation>Rasio aspek awal adalah 16:9; dapat diubah di pengaturan global.</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>LiveErrorText</source>
        <translation>Siaran langsung gagal. Periksa jaringan atau konfigurasi siaran Anda.</translation>
    </message>
    <message>
        <source>LiveMode</source>
        <translation>Mode Live</translation>
    </message>
    <message>
        <source>LiveText</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>LowLatencyFirst</source>
        <translation>Latensi Rendah</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>Laki-laki</translation>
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
        <translation>1 menit</translation>
    </message>
    <message>
        <source>Min10s</source>
        <translation>10 detik</translation>
    </message>
    <message>
        <source>Mobile number</source>
        <translation>Nomor ponsel</translation>
    </message>
    <message>
        <source>Mobile number: </source>
        <translation>Nomor ponsel: </translation>
    </message>
    <message>
        <source>MonitorUnavailable</source>
        <translation>Pemantauan tidak dapat diputar di speaker ini.</translation>
    </message>
    <message>
        <source>Monitoring</source>
        <translation>Pemantauan</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Lainnya</translation>
    </message>
    <message>
        <source>BringForward</source>
        <translation>Bawa maju</translation>
    </message>
    <message>
        <source>SendBackward</source>
        <translation>Kirim mundur</translation>
    </message>
    <message>
        <source>BringToFront</source>
        <translation>Bawa ke depan</translation>
    </message>
    <message>
        <source>SendToBack</source>
        <translation>Kirim ke belakang</translation>
    </message>
    <message>
        <source>MultiView</source>
        <translation>Multi tampilan</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Bisukan</translation>
    </message>
    <message>
        <source>MuteMode</source>
        <translation>Audio Mati</translation>
    </message>
    <message>
        <source>NetDeviceConflictTips</source>
        <translation>Perangkat lain di %2 menjawab sebagai kamera “%1”, yang tersambung di %3. Perangkat itu tidak disambungkan.</translation>
    </message>
    <message>
        <source>NetDeviceConflictUntrustedTips</source>
        <translation>Perangkat lain di %2 menjawab sebagai kamera “%1”, yang tersambung di %3. Perangkat itu tidak disambungkan. Agar hanya kamera Anda sendiri yang dapat tersambung sebagai “%1”, hapus kamera lalu tambahkan lagi.</translation>
    </message>
    <message>
        <source>NetDeviceImpostorTips</source>
        <translation>Perangkat di %2 (%3) menjawab sebagai kamera tersimpan “%1”, tetapi bukan kamera tersebut. Perangkat itu tidak disambungkan.</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Tidak pernah</translation>
    </message>
    <message>
        <source>New e-mail address</source>
        <translation>Alamat email baru</translation>
    </message>
    <message>
        <source>New mobile number</source>
        <translation>Nomor ponsel baru</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>Kata sandi baru</translation>
    </message>
    <message>
        <source>New password again</source>
        <translation>Ulangi kata sandi baru</translation>
    </message>
    <message>
        <source>Nickname</source>
        <translation>Nama panggilan</translation>
    </message>
    <message>
        <source>NoFoundNetCameraTips</source>
        <translation>Belum ada kamera baru yang menjawab di jaringan ini.</translation>
    </message>
    <message>
        <source>NoRemind</source>
        <translation>Jangan ingatkan lagi</translation>
    </message>
    <message>
        <source>NoWirelessCandidateTips</source>
        <translation>Colokkan kamera Wi-Fi melalui USB: kamera akan muncul di sini untuk diberi jaringan.</translation>
    </message>
    <message>
        <source>NoiseReductionMode</source>
        <translation>Peredam Bising</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Tidak ada</translation>
    </message>
    <message>
        <source>Not specified</source>
        <translation>Tidak ditentukan</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>Mati</translation>
    </message>
    <message>
        <source>Origin</source>
        <translation>Suara asli</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Kata sandi</translation>
    </message>
    <message>
        <source>Password (at most 40 characters)</source>
        <translation>Kata sandi (maksimal 40 karakter)</translation>
    </message>
    <message>
        <source>Password again</source>
        <translation>Ulangi kata sandi</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Nomor telepon</translation>
    </message>
    <message>
        <source>PickupMode</source>
        <translation>Audio Nyala</translation>
    </message>
    <message>
        <source>PickupWithVideoMode</source>
        <translation>Ikuti Video</translation>
    </message>
    <message>
        <source>PortraitTracking</source>
        <translation>Pelacakan Manusia</translation>
    </message>
    <message>
        <source>PresetPosAdd</source>
        <translation>Tambah</translation>
    </message>
    <message>
        <source>PresetPosCount</source>
        <translation>Preset %1 dari %2</translation>
    </message>
    <message>
        <source>PresetPosDeleteTips</source>
        <translation>Hapus preset %1?</translation>
    </message>
    <message>
        <source>PresetPosEmptyTips</source>
        <translation>Belum ada preset: arahkan kamera lalu tambahkan.</translation>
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
        <translation>Kebijakan Privasi</translation>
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
        <translation>Rekam</translation>
    </message>
    <message>
        <source>RecordFpsLimit</source>
        <translation>Perekaman mendukung hingga 4K30FPS</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Segarkan</translation>
    </message>
    <message>
        <source>Refreshing</source>
        <translation>Menyegarkan…</translation>
    </message>
    <message>
        <source>Regenerate</source>
        <translation>Buat ulang</translation>
    </message>
    <message>
        <source>Resend (%1 s)</source>
        <translation>Kirim ulang (%1 s)</translation>
    </message>
    <message>
        <source>Reset password</source>
        <translation>Atur ulang kata sandi</translation>
    </message>
    <message>
        <source>RestartPC</source>
        <translation>Mulai Ulang</translation>
    </message>
    <message>
        <source>RestartPCContext</source>
        <translation>Mulai ulang aplikasi untuk menggunakan kamera virtual.</translation>
    </message>
    <message>
        <source>RtmpName</source>
        <translation>Nama</translation>
    </message>
    <message>
        <source>RtmpUrl</source>
        <translation>URL server</translation>
    </message>
    <message>
        <source>SMS code</source>
        <translation>Kode SMS</translation>
    </message>
    <message>
        <source>Screenshot</source>
        <translation>Tangkapan layar</translation>
    </message>
    <message>
        <source>SearchNetCameras</source>
        <translation>Cari lagi</translation>
    </message>
    <message>
        <source>Send code</source>
        <translation>Kirim kode</translation>
    </message>
    <message>
        <source>SerialNumber</source>
        <translation>Nomor seri</translation>
    </message>
    <message>
        <source>ShowWifiSignalInfo</source>
        <translation>Tampilkan Info Sinyal Wi-Fi</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Masuk</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Keluar</translation>
    </message>
    <message>
        <source>Sign out of this account on this computer?</source>
        <translation>Keluar dari akun ini di komputer ini?</translation>
    </message>
    <message>
        <source>Signed in with Apple</source>
        <translation>Masuk dengan Apple</translation>
    </message>
    <message>
        <source>Signed in with Google</source>
        <translation>Masuk dengan Google</translation>
    </message>
    <message>
        <source>SingleView</source>
        <translation>Tampilan tunggal</translation>
    </message>
    <message>
        <source>StabilityFirst</source>
        <translation>Stabilitas</translation>
    </message>
    <message>
        <source>StartSdRecording</source>
        <translation>Mulai Merekam (Kartu SD)</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Berhenti</translation>
    </message>
    <message>
        <source>StopRecord</source>
        <translation>Berhenti</translation>
    </message>
    <message>
        <source>StopVirCameraText</source>
        <translation>Yakin ingin berhenti menjadikan kamera ini kamera virtual?</translation>
    </message>
    <message>
        <source>StreamKey</source>
        <translation>Kunci stream</translation>
    </message>
    <message>
        <source>Terms of Service</source>
        <translation>Ketentuan Layanan</translation>
    </message>
    <message>
        <source>The code has at least 4 characters.</source>
        <translation>Kode minimal 4 karakter.</translation>
    </message>
    <message>
        <source>Tracking</source>
        <translation>Pelacakan</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>Bunyikan</translation>
    </message>
    <message>
        <source>UpgradeMode</source>
        <translation>Mode pembaruan</translation>
    </message>
    <message>
        <source>UpgradeModeTips</source>
        <translation>Kamera ini dalam mode pembaruan: kamera menunggu firmware baru dan tidak menyediakan fungsi lain hingga pembaruan selesai.</translation>
    </message>
    <message>
        <source>Verification code</source>
        <translation>Kode verifikasi</translation>
    </message>
    <message>
        <source>VirtualCamera</source>
        <translation>Kamera virtual</translation>
    </message>
    <message>
        <source>VirtualCameraGuide</source>
        <translation>Izinkan ekstensi kamera %1 (%2).</translation>
    </message>
    <message>
        <source>WaitToAuthorize</source>
        <translation>Menunggu otorisasi dari %1...</translation>
    </message>
    <message>
        <source>and the</source>
        <translation>dan</translation>
    </message>
    <message>
        <source>RemoteControlConnected</source>
        <translation>Remote control terhubung.</translation>
    </message>
    <message>
        <source>RemoteControlNotConnectedTip</source>
        <translation>Tidak ada remote control yang terhubung. Pasang penerima USB-nya ke komputer ini.</translation>
    </message>
    <message>
        <source>PerfLevelGood</source>
        <translation>Baik</translation>
    </message>
    <message>
        <source>PerfLevelMid</source>
        <translation>Terbatas</translation>
    </message>
    <message>
        <source>PerfLevelBad</source>
        <translation>Buruk</translation>
    </message>
    <message>
        <source>PreviewConnectingText</source>
        <translation>Menyambungkan…</translation>
    </message>
    <message>
        <source>PreviewUpgradeModeText</source>
        <translation>Kamera ini dalam mode pembaruan dan tidak menampilkan gambar sampai firmware-nya terpasang. Buka Perangkat untuk memperbaruinya.</translation>
    </message>
    <message>
        <source>WirelessKeyRefusedTips</source>
        <translation>Jaringan “%1” menolak kata sandi. Periksa kata sandi (huruf dan besar-kecilnya seperti pada router), lalu coba lagi; atau batalkan dan gunakan kamera melalui USB.</translation>
    </message>
    <message>
        <source>WirelessNeverJoinedTips</source>
        <translation>Kamera menerima kata sandi tetapi tidak bergabung ke “%1” tepat waktu. Dekatkan kamera ke router dan pastikan jaringan aktif, lalu coba lagi; atau batalkan dan gunakan kamera melalui USB.</translation>
    </message>
    <message>
        <source>LiveReconnectingText</source>
        <translation>Koneksi terputus. Menyambungkan ulang (percobaan %1 dari %2)…</translation>
    </message>
    <message>
        <source>LiveReconnectFailedText</source>
        <translation>Siaran berhenti: tidak dapat disambungkan ulang. Periksa jaringan dan server Anda, lalu mulai lagi.</translation>
    </message>
    <message>
        <source>PreviewNoVideoText</source>
        <translation>%1 tersambung tetapi tidak memberikan video. Colokkan lagi; jika masih tidak ada gambar, pastikan tidak ada program lain yang menggunakannya.</translation>
    </message>
</context>
</TS>
