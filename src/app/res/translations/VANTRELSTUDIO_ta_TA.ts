<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="th_TH">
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
        <translation>พลิก</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>กระจก</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>บันทึก</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>การตั้งค่า</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>ยกเลิก</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>ยืนยัน</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>ภาษา</translation>
    </message>
    <message>
        <source>Min60</source>
        <translation>60 นาที</translation>
    </message>
    <message>
        <source>Min30</source>
        <translation>30 นาที</translation>
    </message>
    <message>
        <source>TooltipMiniLayout</source>
        <translation>เค้าโครงแบบกะทัดรัด</translation>
    </message>
    <message>
        <source>TooltipOpenPreviewWindow</source>
        <translation>เปิดหน้าต่างแสดงตัวอย่างแยก</translation>
    </message>
    <message>
        <source>TooltipExitPreviewWindow</source>
        <translation>ปิดหน้าต่างแสดงตัวอย่างแยก</translation>
    </message>
    <message>
        <source>TooltipGlobalSettings</source>
        <translation>การตั้งค่าทั่วไป</translation>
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
        <translation>ชื่ออุปกรณ์</translation>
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
        <translation>อัปเกรด</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>อุปกรณ์</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>อุปกรณ์</translation>
    </message>
    <message>
        <source>RemoteControl</source>
        <translation>รีโมตคอนโทรล</translation>
    </message>
    <message>
        <source>NoDeviceTips</source>
        <translation>ยังไม่มีกล้อง เสียบกล้องผ่าน USB หรือเพิ่มกล้อง Wi-Fi</translation>
    </message>
    <message>
        <source>SwitchConnection</source>
        <translation>สลับระหว่าง USB และ Wi-Fi</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>เชื่อมต่อใหม่</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>ตัดการเชื่อมต่อ</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>นำออก</translation>
    </message>
    <message>
        <source>CopySuccess</source>
        <translation>คัดลอกแล้ว</translation>
    </message>
    <message>
        <source>ConnectionStatus</source>
        <translation>การเชื่อมต่อ</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>ออฟไลน์</translation>
    </message>
    <message>
        <source>WirelessConnected</source>
        <translation>เชื่อมต่อผ่าน Wi-Fi แล้ว</translation>
    </message>
    <message>
        <source>UsbConnected</source>
        <translation>เชื่อมต่อ USB แล้ว</translation>
    </message>
    <message>
        <source>UsbConnectedTips</source>
        <translation>ขณะนี้กล้องเชื่อมต่อผ่าน USB ด้วย ใช้การเชื่อมต่อ USB หรือไม่</translation>
    </message>
    <message>
        <source>UseUsb</source>
        <translation>ใช้ USB</translation>
    </message>
    <message>
        <source>KeepWireless</source>
        <translation>ใช้ Wi-Fi ต่อ</translation>
    </message>
    <message>
        <source>UsbNotConnectedTips</source>
        <translation>เชื่อมต่อกล้องด้วยสาย USB แล้วสลับอีกครั้ง</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ตกลง</translation>
    </message>
    <message>
        <source>ConnectWirelessDevice</source>
        <translation>เชื่อมต่อกล้องไร้สาย</translation>
    </message>
    <message>
        <source>ConnectWirelessDeviceTips</source>
        <translation>กล้องนี้ทำงานผ่าน Wi-Fi ได้ ตั้งค่าการเชื่อมต่อ Wi-Fi เพื่อใช้งานโดยไม่ต้องใช้สาย</translation>
    </message>
    <message>
        <source>ResetFailed</source>
        <translation>รีเซ็ตไม่สำเร็จ</translation>
    </message>
    <message>
        <source>ResetSuccess</source>
        <translation>รีเซ็ตเป็นค่าโรงงานแล้ว</translation>
    </message>
    <message>
        <source>ResetRestartTips</source>
        <translation>กล้องจะรีสตาร์ทตอนนี้</translation>
    </message>
    <message>
        <source>KeyMapping</source>
        <translation>การกำหนดปุ่ม</translation>
    </message>
    <message>
        <source>KeyMappingTips</source>
        <translation>กดปุ่มบนรีโมตเพื่อดูว่าปุ่มนั้นทำอะไร</translation>
    </message>
    <message>
        <source>RemoteControlSetting</source>
        <translation>ตั้งค่ารีโมตคอนโทรล</translation>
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
        <translation>ขั้นสูง</translation>
    </message>
    <message>
        <source>Assistance</source>
        <translation>Assistance</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>สถานะ</translation>
    </message>
    <message>
        <source>Explosure</source>
        <translation>การรับแสง</translation>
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
        <translation>ความสว่าง</translation>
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
        <translation>อัตโนมัติ</translation>
    </message>
    <message>
        <source>AntiFlicker</source>
        <translation>ป้องกันภาพกะพริบ</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>ซูม</translation>
    </message>
    <message>
        <source>HdmiOutput</source>
        <translation>เอาต์พุต HDMI</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>เชื่อมต่อแล้ว</translation>
    </message>
    <message>
        <source>NotConnected</source>
        <translation>ไม่ได้เชื่อมต่อ</translation>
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
        <translation>ล็อกการรับแสง</translation>
    </message>
    <message>
        <source>WhiteBalanceLock</source>
        <translation>ล็อกไวต์บาลานซ์</translation>
    </message>
    <message>
        <source>FocusLock</source>
        <translation>ล็อกโฟกัส</translation>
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
        <translation>อัตราส่วนภาพ</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>การอัดวิดีโอ</translation>
    </message>
    <message>
        <source>LiveStreaming</source>
        <translation>ไลฟ์สด</translation>
    </message>
    <message>
        <source>Hotkey</source>
        <translation>ปุ่มลัด</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>ข้อเสนอแนะ</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>การแสดงผล</translation>
    </message>
    <message>
        <source>About</source>
        <translation>เกี่ยวกับ</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>แนวนอน 16:9</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>แนวตั้ง 9:16</translation>
    </message>
    <message>
        <source>SegmentDuration</source>
        <translation>ความยาวแต่ละช่วง</translation>
    </message>
    <message>
        <source>RecordQuality</source>
        <translation>คุณภาพการอัดวิดีโอ</translation>
    </message>
    <message>
        <source>ChangeFolder</source>
        <translation>เปลี่ยนโฟลเดอร์</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>ความละเอียด</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>บิตเรต</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>กำลังโหลด…</translation>
    </message>
    <message>
        <source>EnableHotkeys</source>
        <translation>ปุ่มลัดแป้นพิมพ์</translation>
    </message>
    <message>
        <source>EnableGlobalHotkeys</source>
        <translation>ปุ่มลัดในแอปพลิเคชันอื่น</translation>
    </message>
    <message>
        <source>DownloadLog</source>
        <translation>ดาวน์โหลดล็อก</translation>
    </message>
    <message>
        <source>OpenLogFolder</source>
        <translation>เปิดโฟลเดอร์ล็อก</translation>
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
        <translation>ดาวน์โหลดแอปคู่หู</translation>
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
        <translation>120 นาที</translation>
    </message>
    <message>
        <source>Min15</source>
        <translation>15 นาที</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>ไม่สูญเสียคุณภาพ</translation>
    </message>
    <message>
        <source>High</source>
        <translation>สูง</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>ปานกลาง</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>ต่ำ</translation>
    </message>
    <message>
        <source>NewVersionFound</source>
        <translation>เวอร์ชันใหม่</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>ภายหลัง</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>ติดตั้ง</translation>
    </message>
    <message>
        <source>FeedbackDescription</source>
        <translation>อธิบายปัญหา</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>อีเมล</translation>
    </message>
    <message>
        <source>SendDeviceDetails</source>
        <translation>ส่งรายละเอียดอุปกรณ์</translation>
    </message>
    <message>
        <source>SendLogs</source>
        <translation>ส่งล็อก</translation>
    </message>
    <message>
        <source>SendCrashLogs</source>
        <translation>ส่งรายงานข้อขัดข้อง</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>ส่ง</translation>
    </message>
    <message>
        <source>FeedbackSubmitSuccess</source>
        <translation>Feedback received. Our support team will reply within 24 hours on business days.</translation>
    </message>
    <message>
        <source>SendFailed</source>
        <translation>ส่งข้อเสนอแนะไม่สำเร็จ</translation>
    </message>
    <message>
        <source>PleaseCheckNetwork</source>
        <translation>ไม่มีเครือข่าย</translation>
    </message>
    <message>
        <source>AudioMode</source>
        <translation>โหมดเสียง</translation>
    </message>
    <message>
        <source>AutoPowerOff</source>
        <translation>ปิดเครื่องอัตโนมัติ</translation>
    </message>
    <message>
        <source>AutoPrivacy</source>
        <translation>ความเป็นส่วนตัวอัตโนมัติ</translation>
    </message>
    <message>
        <source>DeviceMode</source>
        <translation>โหมดอุปกรณ์</translation>
    </message>
    <message>
        <source>EffectsRestore</source>
        <translation>คืนค่าเอฟเฟกต์</translation>
    </message>
    <message>
        <source>FactoryReset</source>
        <translation>รีเซ็ตเป็นค่าโรงงาน</translation>
    </message>
    <message>
        <source>FactoryResetTips</source>
        <translation>คืนค่ากล้องเป็นการตั้งค่าจากโรงงานหรือไม่ การตั้งค่าปัจจุบันจะหายไป</translation>
    </message>
    <message>
        <source>IKnow</source>
        <translation>เข้าใจแล้ว</translation>
    </message>
    <message>
        <source>LowLight</source>
        <translation>เพิ่มแสงในที่มืด</translation>
    </message>
    <message>
        <source>NetworkPerfLagTip</source>
        <translation>การเชื่อมต่อเครือข่ายอ่อน การติดตามอาจล่าช้า</translation>
    </message>
    <message>
        <source>PalmGesture</source>
        <translation>ท่าทางฝ่ามือ</translation>
    </message>
    <message>
        <source>Stabilization</source>
        <translation>กันสั่น</translation>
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
        <translation>ความเร็วการติดตาม</translation>
    </message>
    <message>
        <source>RollAxis</source>
        <translation>แกนหมุน (Roll)</translation>
    </message>
    <message>
        <source>ExitProtect</source>
        <translation>ป้องกันการออก</translation>
    </message>
    <message>
        <source>AutoRotate</source>
        <translation>หมุนอัตโนมัติ</translation>
    </message>
    <message>
        <source>CameraDirection</source>
        <translation>ทิศทางวิดีโอ</translation>
    </message>
    <message>
        <source>UnionRemote</source>
        <translation>จับคู่รีโมต</translation>
    </message>
    <message>
        <source>PresetPos</source>
        <translation>พรีเซ็ต</translation>
    </message>
    <message>
        <source>PowerOnPos</source>
        <translation>ตำแหน่งเมื่อเปิดเครื่อง</translation>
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
        <translation>ล้าง</translation>
    </message>
    <message>
        <source>Meter</source>
        <translation>การวัดแสง</translation>
    </message>
    <message>
        <source>FocusMode</source>
        <translation>โหมดโฟกัส</translation>
    </message>
    <message>
        <source>WbFineTune</source>
        <translation>ปรับไวต์บาลานซ์ละเอียด</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>เฉลี่ย</translation>
    </message>
    <message>
        <source>Central</source>
        <translation>กึ่งกลาง</translation>
    </message>
    <message>
        <source>Spot</source>
        <translation>เฉพาะจุด</translation>
    </message>
    <message>
        <source>FaceFocus</source>
        <translation>ใบหน้า</translation>
    </message>
    <message>
        <source>CustomFocus</source>
        <translation>พื้นที่ที่เลือก</translation>
    </message>
    <message>
        <source>CenterFocus</source>
        <translation>กึ่งกลาง</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Battery Light</translation>
    </message>
    <message>
        <source>LedIndicatorColor</source>
        <translation>สีไฟแสดงสถานะ</translation>
    </message>
    <message>
        <source>TurnOffLedTips</source>
        <translation>ปิดไฟแสดงสถานะหรือไม่</translation>
    </message>
    <message>
        <source>ElectricEnoughContent</source>
        <translation>ไฟ USB ไม่เพียงพอจะทำให้ความสว่างของไฟลดลง</translation>
    </message>
    <message>
        <source>FillLight</source>
        <translation>ไฟเติมแสง</translation>
    </message>
    <message>
        <source>LightMode</source>
        <translation>โหมดไฟ</translation>
    </message>
    <message>
        <source>AmbientLight</source>
        <translation>ไฟบรรยากาศ</translation>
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
        <translation>จานสี</translation>
    </message>
    <message>
        <source>FavoriteColors</source>
        <translation>สีโปรด</translation>
    </message>
    <message>
        <source>Breathing</source>
        <translation>หายใจ</translation>
    </message>
    <message>
        <source>PowerOnEffect</source>
        <translation>เอฟเฟกต์ไฟเมื่อเปิดเครื่อง</translation>
    </message>
    <message>
        <source>FillLightFavoriteExistTips</source>
        <translation>สีนี้อยู่ในรายการโปรดแล้ว</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>น้ำเงิน</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>เขียว</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>แดง</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>เหลือง</translation>
    </message>
    <message>
        <source>PowerOnWhenUsbConnect</source>
        <translation>เปิดเครื่องเมื่อเชื่อมต่อ USB</translation>
    </message>
    <message>
        <source>ResetName</source>
        <translation>รีเซ็ตชื่อ</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>บันทึก</translation>
    </message>
    <message>
        <source>SingleClickSetOfPower</source>
        <translation>กดปุ่มเปิด/ปิดหนึ่งครั้ง</translation>
    </message>
    <message>
        <source>TrackEverythingFrameSizeFailedTips</source>
        <translation>พื้นที่ที่เลือกเล็กหรือใหญ่เกินไปสำหรับการติดตาม</translation>
    </message>
    <message>
        <source>TrackEverythingGuideTips</source>
        <translation>วาดกรอบรอบสิ่งที่คุณต้องการให้กล้องติดตาม</translation>
    </message>
    <message>
        <source>TrackEverythingLostExitTips</source>
        <translation>สูญเสียเป้าหมายนานเกินไป การติดตามสิ้นสุดแล้ว</translation>
    </message>
    <message>
        <source>TrackEverythingSelectTargetFailedTips</source>
        <translation>ไม่สามารถเลือกเป้าหมายนั้นได้ โปรดลองอีกครั้ง</translation>
    </message>
    <message>
        <source>TrackEverythingTargetLostTips</source>
        <translation>สูญเสียเป้าหมาย กำลังค้นหา…</translation>
    </message>
    <message>
        <source>YesGesture</source>
        <translation>ท่าทาง V</translation>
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
        <translation>กดค้างเพื่อเปรียบเทียบกับต้นฉบับ</translation>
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
        <translation>ภาพต้นฉบับ</translation>
    </message>
    <message>
        <source>ColorGradingPalette</source>
        <translation>ปรับเกรดสี</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAll</source>
        <translation>คืนค่าทั้งหมด</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAllConfirm</source>
        <translation>คืนค่าทุกสีเป็นค่าเริ่มต้นหรือไม่</translation>
    </message>
    <message>
        <source>ColorGradingReset</source>
        <translation>รีเซ็ต</translation>
    </message>
    <message>
        <source>ColorGradingFilter</source>
        <translation>ฟิลเตอร์</translation>
    </message>
    <message>
        <source>ColorGradingStrength</source>
        <translation>ความเข้ม</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>HoldToCompare</source>
        <translation>กดค้างเพื่อเปรียบเทียบ</translation>
    </message>
    <message>
        <source>ColorPick</source>
        <translation>เลือกสี</translation>
    </message>
    <message>
        <source>FirmwareUpgradeBatteryLow</source>
        <translation>อัปเกรดอุปกรณ์ได้เมื่อแบตเตอรี่เหลือมากกว่า 50% เท่านั้น โปรดชาร์จก่อน</translation>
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
        <translation>ไม่มีการ์ด SD</translation>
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
        <translation>ไม่จำกัด</translation>
    </message>
    <message>
        <source>FPS</source>
        <translation>FPS</translation>
    </message>
    <message>
        <source>BuildInMic</source>
        <translation>ไมโครโฟนในตัว</translation>
    </message>
    <message>
        <source>ExternalMic</source>
        <translation>ไมโครโฟนภายนอก</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>ไมโครโฟน</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>เกน</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>ระดับเสียง</translation>
    </message>
    <message>
        <source>AutoGain</source>
        <translation>เกนอัตโนมัติ</translation>
    </message>
    <message>
        <source>SdRecording</source>
        <translation>อัดวิดีโอลงการ์ด SD</translation>
    </message>
    <message>
        <source>FrameRate</source>
        <translation>อัตราเฟรม</translation>
    </message>
    <message>
        <source>MaxFileLength</source>
        <translation>ความยาวไฟล์สูงสุด</translation>
    </message>
    <message>
        <source>StartRecording</source>
        <translation>เริ่มอัดวิดีโอ</translation>
    </message>
    <message>
        <source>SdRecordNotAvailable</source>
        <translation>ไม่สามารถอัดวิดีโอลง SD ในรูปแบบการแสดงตัวอย่างปัจจุบัน</translation>
    </message>
    <message>
        <source>SdCard</source>
        <translation>การ์ด SD</translation>
    </message>
    <message>
        <source>FirmwareUpgrade</source>
        <translation>อัปเกรดเฟิร์มแวร์</translation>
    </message>
    <message>
        <source>Upgrading</source>
        <translation>กำลังอัปเกรด</translation>
    </message>
    <message>
        <source>UpgradeSuccess</source>
        <translation>อัปเกรดสำเร็จ</translation>
    </message>
    <message>
        <source>UpgradeFailed</source>
        <translation>อัปเกรดไม่สำเร็จ</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNoPackage</source>
        <translation>ไม่พบแพ็กเกจเฟิร์มแวร์สำหรับกล้องนี้ ตรวจสอบการเชื่อมต่อเครือข่าย แล้วลองอีกครั้ง</translation>
    </message>
    <message>
        <source>FirmwareUpgradeDisconnected</source>
        <translation>กล้องถูกตัดการเชื่อมต่อ เสียบกลับเข้าไปใหม่ แล้วเริ่มอัปเกรดอีกครั้ง</translation>
    </message>
    <message>
        <source>FirmwareUpgradeFlasherFailed</source>
        <translation>กล้องไม่รับเฟิร์มแวร์ เสียบกล้องค้างไว้แล้วเริ่มอัปเกรดอีกครั้ง</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNotFirmware</source>
        <translation>ไฟล์นี้ไม่ใช่เฟิร์มแวร์ของกล้องนี้ ไม่มีการเขียนข้อมูลใด ๆ เลือกไฟล์เฟิร์มแวร์ของรุ่นนี้ (หรือดาวน์โหลดใหม่) แล้วเริ่มอัปเกรดอีกครั้ง</translation>
    </message>
    <message>
        <source>FirmwareUpgradeTimedOut</source>
        <translation>หมดเวลา: กล้องหยุดตอบสนอง ถอดออก เสียบกลับเข้าไปใหม่ แล้วเริ่มอัปเกรดอีกครั้ง</translation>
    </message>
    <message>
        <source>UpgradeTips</source>
        <translation>เชื่อมต่อกล้องไว้จนกว่าการอัปเกรดจะเสร็จสิ้น</translation>
    </message>
    <message>
        <source>OfflineUpgradeFile</source>
        <translation>อัปเกรดจากไฟล์</translation>
    </message>
    <message>
        <source>OfflineUpgradeFolder</source>
        <translation>อัปเกรดจากโฟลเดอร์แพ็กเกจ</translation>
    </message>
    <message>
        <source>ContinueUpgrade</source>
        <translation>อัปเกรดต่อไป</translation>
    </message>
    <message>
        <source>FirmwareUnsupportedTips</source>
        <translation>เฟิร์มแวร์นี้สำหรับรุ่นที่โปรแกรมนี้ไม่รองรับ (PID %1)</translation>
    </message>
    <message>
        <source>FirmwareModelChangeTips</source>
        <translation>เฟิร์มแวร์นี้สำหรับรุ่นอื่น (PID %1) ไม่ใช่กล้องนี้</translation>
    </message>
    <message>
        <source>FirmwareWeakEvidenceTips</source>
        <translation>เนื้อหาของไฟล์ไม่ได้ยืนยันรุ่นเป้าหมาย</translation>
    </message>
    <message>
        <source>ChooseNetwork</source>
        <translation>เลือกเครือข่าย</translation>
    </message>
    <message>
        <source>EnterPassword</source>
        <translation>รหัสผ่านสำหรับ</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>เชื่อมต่อ</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>กำลังเชื่อมต่อ</translation>
    </message>
    <message>
        <source>Disconnecting</source>
        <translation>กำลังตัดการเชื่อมต่อ</translation>
    </message>
    <message>
        <source>WirelessConnectFailed</source>
        <translation>กล้องไม่สามารถเข้าร่วมเครือข่ายได้</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>ลองอีกครั้ง</translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation>เข้ารหัส</translation>
    </message>
    <message>
        <source>UseNetwork</source>
        <translation>ใช้เครือข่าย</translation>
    </message>
    <message>
        <source>WirelessReconnectFailedTip</source>
        <translation>กล้องไม่สามารถเชื่อมต่อเครือข่ายใหม่ได้</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>ปิด</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>บัญชี</translation>
    </message>
    <message>
        <source>AddFoundNetCamera</source>
        <translation>เพิ่ม</translation>
    </message>
    <message>
        <source>AddPicture</source>
        <translation>เพิ่มรูปภาพ</translation>
    </message>
    <message>
        <source>AddPlatform</source>
        <translation>เพิ่มแพลตฟอร์ม</translation>
    </message>
    <message>
        <source>AddWirelessDevice</source>
        <translation>เพิ่มกล้อง Wi-Fi</translation>
    </message>
    <message>
        <source>AllMute</source>
        <translation>ปิดเสียงทั้งหมด</translation>
    </message>
    <message>
        <source>Already have an account? Sign in</source>
        <translation>มีบัญชีอยู่แล้ว? ลงชื่อเข้าใช้</translation>
    </message>
    <message>
        <source>AreaClip</source>
        <translation>ครอปพื้นที่</translation>
    </message>
    <message>
        <source>AreaClipConvexTip</source>
        <translation>วาดพื้นที่แบบนูน: ทุกมุมต้องหักไปในทิศทางเดียวกัน</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>เสียง</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>ย้อนกลับ</translation>
    </message>
    <message>
        <source>BalancedFirst</source>
        <translation>สมดุล</translation>
    </message>
    <message>
        <source>Beauty</source>
        <translation>บิวตี้</translation>
    </message>
    <message>
        <source>By continuing you accept the</source>
        <translation>การดำเนินการต่อถือว่าคุณยอมรับ</translation>
    </message>
    <message>
        <source>CameraDisconnectedText</source>
        <translation>กล้องถูกตัดการเชื่อมต่อ เสียบกล้องอีกครั้งหรือเชื่อมต่อใหม่เพื่อดูภาพ</translation>
    </message>
    <message>
        <source>CameraOccupiedText</source>
        <translation>กล้องกำลังถูกใช้งานโดยแอปพลิเคชันอื่น</translation>
    </message>
    <message>
        <source>CameraUpgradingText</source>
        <translation>กำลังอัปเกรดเฟิร์มแวร์ของกล้อง ภาพจะกลับมาเมื่ออัปเกรดเสร็จ</translation>
    </message>
    <message>
        <source>Change e-mail address</source>
        <translation>เปลี่ยนอีเมล</translation>
    </message>
    <message>
        <source>Change mobile number</source>
        <translation>เปลี่ยนหมายเลขโทรศัพท์มือถือ</translation>
    </message>
    <message>
        <source>Change password</source>
        <translation>เปลี่ยนรหัสผ่าน</translation>
    </message>
    <message>
        <source>Choose an avatar</source>
        <translation>เลือกรูปโปรไฟล์</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>ดำเนินการต่อ</translation>
    </message>
    <message>
        <source>Continue with Apple</source>
        <translation>ดำเนินการต่อด้วย Apple</translation>
    </message>
    <message>
        <source>Continue with Google</source>
        <translation>ดำเนินการต่อด้วย Google</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>คัดลอก</translation>
    </message>
    <message>
        <source>Create account</source>
        <translation>สร้างบัญชี</translation>
    </message>
    <message>
        <source>Create an account</source>
        <translation>สร้างบัญชี</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>กำหนดเอง</translation>
    </message>
    <message>
        <source>CustomThemePlaceholder</source>
        <translation>หัวข้อในหนึ่งบรรทัด</translation>
    </message>
    <message>
        <source>CustomizedText</source>
        <translation>กำหนดเอง</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>ลบ</translation>
    </message>
    <message>
        <source>DeviceModel</source>
        <translation>รุ่น</translation>
    </message>
    <message>
        <source>DeviceZoomNear</source>
        <translation>ใกล้</translation>
    </message>
    <message>
        <source>DeviceZoomUnavailable</source>
        <translation>ไม่สามารถใช้การซูมของอุปกรณ์ที่ความละเอียดปัจจุบัน</translation>
    </message>
    <message>
        <source>DeviceZoomWide</source>
        <translation>กว้าง</translation>
    </message>
    <message>
        <source>E-mail address</source>
        <translation>อีเมล</translation>
    </message>
    <message>
        <source>E-mail address: </source>
        <translation>อีเมล: </translation>
    </message>
    <message>
        <source>E-mail code</source>
        <translation>รหัสทางอีเมล</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>แก้ไข</translation>
    </message>
    <message>
        <source>Enter a valid e-mail address.</source>
        <translation>ป้อนอีเมลที่ถูกต้อง</translation>
    </message>
    <message>
        <source>Enter a valid mobile number.</source>
        <translation>ป้อนหมายเลขโทรศัพท์มือถือที่ถูกต้อง</translation>
    </message>
    <message>
        <source>Enter the same password twice, at most 40 characters.</source>
        <translation>ป้อนรหัสผ่านเดียวกันสองครั้ง ไม่เกิน 40 ตัวอักษร</translation>
    </message>
    <message>
        <source>Enter your password.</source>
        <translation>ป้อนรหัสผ่านของคุณ</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>ส่งออก</translation>
    </message>
    <message>
        <source>ExtraDescription</source>
        <translation>อื่น ๆ (ไม่บังคับ)</translation>
    </message>
    <message>
        <source>Face</source>
        <translation>ใบหน้า</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>หญิง</translation>
    </message>
    <message>
        <source>FirewallWarningText</source>
        <translation>ไฟร์วอลล์บล็อกการเชื่อมต่อกับกล้อง Wi-Fi โปรดอนุญาต VANTREL STUDIO ในการตั้งค่าไฟร์วอลล์</translation>
    </message>
    <message>
        <source>FirewallWarningTitle</source>
        <translation>การเข้าถึงเครือข่ายถูกบล็อก</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>ลืมรหัสผ่าน?</translation>
    </message>
    <message>
        <source>FoundNetCameraAddFailed</source>
        <translation>ไม่สามารถเชื่อมต่อกับ:</translation>
    </message>
    <message>
        <source>FoundNetCameras</source>
        <translation>กล้องในเครือข่ายนี้</translation>
    </message>
    <message>
        <source>Generate</source>
        <translation>สร้าง</translation>
    </message>
    <message>
        <source>GeneratingScript</source>
        <translation>กำลังเขียนสคริปต์ของคุณ…</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>อินพุต</translation>
    </message>
    <message>
        <source>Inspiration</source>
        <translation>แรงบันดาลใจ</translation>
    </message>
    <message>
        <source>KeyAiFollow</source>
        <translation>เปิด/ปิดการติดตาม AI</translation>
    </message>
    <message>
        <source>KeyCenter</source>
        <translation>กึ่งกลาง</translation>
    </message>
    <message>
        <source>KeyDown</source>
        <translation>หันลง</translation>
    </message>
    <message>
        <source>KeyLarge</source>
        <translation>ซูมเข้า</translation>
    </message>
    <message>
        <source>KeyLeft</source>
        <translation>หันซ้าย</translation>
    </message>
    <message>
        <source>KeyPresetPos</source>
        <translation>ไปยังตำแหน่งพรีเซ็ต</translation>
    </message>
    <message>
        <source>KeyReduce</source>
        <translation>ซูมออก</translation>
    </message>
    <message>
        <source>KeyRight</source>
        <translation>หันขวา</translation>
    </message>
    <message>
        <source>KeySwitchDevice</source>
        <translation>สลับไปยังกล้อง</translation>
    </message>
    <message>
        <source>KeyUp</source>
        <translation>หันขึ้น</translation>
    </message>
    <message>
        <source>LandscapeModeText</source>
        <translation>อัตราส่วนภาพเริ่มต้นคือ 16:9 เปลี่ยนได้ในการตั้งค่าทั่วไป</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>ไลฟ์สด</translation>
    </message>
    <message>
        <source>LiveErrorText</source>
        <translation>ไลฟ์สดล้มเหลว โปรดตรวจสอบเครือข่ายหรือการตั้งค่าการสตรีม</translation>
    </message>
    <message>
        <source>LiveMode</source>
        <translation>โหมดไลฟ์สด</translation>
    </message>
    <message>
        <source>LiveText</source>
        <translation>ไลฟ์สด</translation>
    </message>
    <message>
        <source>LowLatencyFirst</source>
        <translation>หน่วงเวลาต่ำ</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>ชาย</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>ปรับเอง</translation>
    </message>
    <message>
        <source>Me</source>
        <translation>ฉัน</translation>
    </message>
    <message>
        <source>Min1</source>
        <translation>1 นาที</translation>
    </message>
    <message>
        <source>Min10s</source>
        <translation>10 วินาที</translation>
    </message>
    <message>
        <source>Mobile number</source>
        <translation>หมายเลขโทรศัพท์มือถือ</translation>
    </message>
    <message>
        <source>Mobile number: </source>
        <translation>หมายเลขโทรศัพท์มือถือ: </translation>
    </message>
    <message>
        <source>MonitorUnavailable</source>
        <translation>ไม่สามารถเล่นเสียงมอนิเตอร์บนลำโพงนี้</translation>
    </message>
    <message>
        <source>Monitoring</source>
        <translation>มอนิเตอร์เสียง</translation>
    </message>
    <message>
        <source>More</source>
        <translation>เพิ่มเติม</translation>
    </message>
    <message>
        <source>BringForward</source>
        <translation>นำไปข้างหน้า</translation>
    </message>
    <message>
        <source>SendBackward</source>
        <translation>ส่งไปข้างหลัง</translation>
    </message>
    <message>
        <source>BringToFront</source>
        <translation>นำไปไว้หน้าสุด</translation>
    </message>
    <message>
        <source>SendToBack</source>
        <translation>ส่งไปไว้หลังสุด</translation>
    </message>
    <message>
        <source>MultiView</source>
        <translation>หลายมุมมอง</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>ปิดเสียง</translation>
    </message>
    <message>
        <source>MuteMode</source>
        <translation>ปิดเสียง</translation>
    </message>
    <message>
        <source>NetDeviceConflictTips</source>
        <translation>อุปกรณ์อื่นที่ %2 ตอบกลับในฐานะกล้อง “%1” ซึ่งเชื่อมต่ออยู่ที่ %3 จึงไม่ได้เชื่อมต่ออุปกรณ์นั้น</translation>
    </message>
    <message>
        <source>NetDeviceConflictUntrustedTips</source>
        <translation>อุปกรณ์อื่นที่ %2 ตอบกลับในฐานะกล้อง “%1” ซึ่งเชื่อมต่ออยู่ที่ %3 จึงไม่ได้เชื่อมต่ออุปกรณ์นั้น หากต้องการให้เฉพาะกล้องของคุณเองเชื่อมต่อในชื่อ “%1” ได้ ให้ลบกล้องออกแล้วเพิ่มใหม่อีกครั้ง</translation>
    </message>
    <message>
        <source>NetDeviceImpostorTips</source>
        <translation>อุปกรณ์ที่ %2 (%3) ตอบกลับในฐานะกล้องที่บันทึกไว้ “%1” แต่ไม่ใช่กล้องตัวนั้น จึงไม่ได้เชื่อมต่ออุปกรณ์นั้น</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>ไม่เลย</translation>
    </message>
    <message>
        <source>New e-mail address</source>
        <translation>อีเมลใหม่</translation>
    </message>
    <message>
        <source>New mobile number</source>
        <translation>หมายเลขโทรศัพท์มือถือใหม่</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>รหัสผ่านใหม่</translation>
    </message>
    <message>
        <source>New password again</source>
        <translation>ยืนยันรหัสผ่านใหม่</translation>
    </message>
    <message>
        <source>Nickname</source>
        <translation>ชื่อเล่น</translation>
    </message>
    <message>
        <source>NoFoundNetCameraTips</source>
        <translation>ยังไม่มีกล้องใหม่ตอบกลับในเครือข่ายนี้</translation>
    </message>
    <message>
        <source>NoRemind</source>
        <translation>ไม่ต้องเตือนอีก</translation>
    </message>
    <message>
        <source>NoWirelessCandidateTips</source>
        <translation>เสียบกล้อง Wi-Fi ผ่าน USB แล้วกล้องจะปรากฏที่นี่เพื่อกำหนดเครือข่าย</translation>
    </message>
    <message>
        <source>NoiseReductionMode</source>
        <translation>ลดเสียงรบกวน</translation>
    </message>
    <message>
        <source>None</source>
        <translation>ไม่มี</translation>
    </message>
    <message>
        <source>Not specified</source>
        <translation>ไม่ระบุ</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>ปิด</translation>
    </message>
    <message>
        <source>Origin</source>
        <translation>เสียงต้นฉบับ</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>เอาต์พุต</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>รหัสผ่าน</translation>
    </message>
    <message>
        <source>Password (at most 40 characters)</source>
        <translation>รหัสผ่าน (ไม่เกิน 40 ตัวอักษร)</translation>
    </message>
    <message>
        <source>Password again</source>
        <translation>ยืนยันรหัสผ่าน</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>หมายเลขโทรศัพท์</translation>
    </message>
    <message>
        <source>PickupMode</source>
        <translation>เปิดเสียง</translation>
    </message>
    <message>
        <source>PickupWithVideoMode</source>
        <translation>ตามวิดีโอ</translation>
    </message>
    <message>
        <source>PortraitTracking</source>
        <translation>ติดตามบุคคล</translation>
    </message>
    <message>
        <source>PresetPosAdd</source>
        <translation>เพิ่ม</translation>
    </message>
    <message>
        <source>PresetPosCount</source>
        <translation>พรีเซ็ต %1 จาก %2</translation>
    </message>
    <message>
        <source>PresetPosDeleteTips</source>
        <translation>ลบพรีเซ็ต %1 หรือไม่</translation>
    </message>
    <message>
        <source>PresetPosEmptyTips</source>
        <translation>ยังไม่มีพรีเซ็ต: หันกล้องไปยังตำแหน่งที่ต้องการแล้วเพิ่ม</translation>
    </message>
    <message>
        <source>PreviewOpenFailedText</source>
        <translation>ไม่สามารถเปิดภาพจากกล้องได้</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>ความเป็นส่วนตัว</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>นโยบายความเป็นส่วนตัว</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>โปรไฟล์</translation>
    </message>
    <message>
        <source>PurchaseChannel</source>
        <translation>ช่องทางที่ซื้อ</translation>
    </message>
    <message>
        <source>RecordButtonText</source>
        <translation>อัดวิดีโอ</translation>
    </message>
    <message>
        <source>RecordFpsLimit</source>
        <translation>การอัดวิดีโอรองรับสูงสุด 4K30FPS</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>รีเฟรช</translation>
    </message>
    <message>
        <source>Refreshing</source>
        <translation>กำลังรีเฟรช…</translation>
    </message>
    <message>
        <source>Regenerate</source>
        <translation>สร้างใหม่</translation>
    </message>
    <message>
        <source>Resend (%1 s)</source>
        <translation>ส่งอีกครั้ง (%1 s)</translation>
    </message>
    <message>
        <source>Reset password</source>
        <translation>รีเซ็ตรหัสผ่าน</translation>
    </message>
    <message>
        <source>RestartPC</source>
        <translation>รีสตาร์ท</translation>
    </message>
    <message>
        <source>RestartPCContext</source>
        <translation>รีสตาร์ทแอปพลิเคชันเพื่อใช้กล้องเสมือน</translation>
    </message>
    <message>
        <source>RtmpName</source>
        <translation>ชื่อ</translation>
    </message>
    <message>
        <source>RtmpUrl</source>
        <translation>URL เซิร์ฟเวอร์</translation>
    </message>
    <message>
        <source>SMS code</source>
        <translation>รหัส SMS</translation>
    </message>
    <message>
        <source>Screenshot</source>
        <translation>ภาพหน้าจอ</translation>
    </message>
    <message>
        <source>SearchNetCameras</source>
        <translation>ค้นหาอีกครั้ง</translation>
    </message>
    <message>
        <source>Send code</source>
        <translation>ส่งรหัส</translation>
    </message>
    <message>
        <source>SerialNumber</source>
        <translation>หมายเลขซีเรียล</translation>
    </message>
    <message>
        <source>ShowWifiSignalInfo</source>
        <translation>แสดงข้อมูลสัญญาณ Wi-Fi</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>ลงชื่อเข้าใช้</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>ออกจากระบบ</translation>
    </message>
    <message>
        <source>Sign out of this account on this computer?</source>
        <translation>ออกจากระบบบัญชีนี้บนคอมพิวเตอร์เครื่องนี้หรือไม่</translation>
    </message>
    <message>
        <source>Signed in with Apple</source>
        <translation>ลงชื่อเข้าใช้ด้วย Apple แล้ว</translation>
    </message>
    <message>
        <source>Signed in with Google</source>
        <translation>ลงชื่อเข้าใช้ด้วย Google แล้ว</translation>
    </message>
    <message>
        <source>SingleView</source>
        <translation>มุมมองเดียว</translation>
    </message>
    <message>
        <source>StabilityFirst</source>
        <translation>เสถียรภาพ</translation>
    </message>
    <message>
        <source>StartSdRecording</source>
        <translation>เริ่มอัดวิดีโอ (การ์ด SD)</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>หยุด</translation>
    </message>
    <message>
        <source>StopRecord</source>
        <translation>หยุด</translation>
    </message>
    <message>
        <source>StopVirCameraText</source>
        <translation>คุณแน่ใจหรือไม่ว่าต้องการหยุดใช้กล้องนี้เป็นกล้องเสมือน</translation>
    </message>
    <message>
        <source>StreamKey</source>
        <translation>คีย์สตรีม</translation>
    </message>
    <message>
        <source>Terms of Service</source>
        <translation>ข้อกำหนดการให้บริการ</translation>
    </message>
    <message>
        <source>The code has at least 4 characters.</source>
        <translation>รหัสต้องมีอย่างน้อย 4 ตัวอักษร</translation>
    </message>
    <message>
        <source>Tracking</source>
        <translation>การติดตาม</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>เปิดเสียง</translation>
    </message>
    <message>
        <source>UpgradeMode</source>
        <translation>โหมดอัปเกรด</translation>
    </message>
    <message>
        <source>UpgradeModeTips</source>
        <translation>กล้องนี้อยู่ในโหมดอัปเกรด: กำลังรอเฟิร์มแวร์ใหม่และจะไม่มีฟังก์ชันอื่นจนกว่าจะอัปเกรดเสร็จ</translation>
    </message>
    <message>
        <source>Verification code</source>
        <translation>รหัสยืนยัน</translation>
    </message>
    <message>
        <source>VirtualCamera</source>
        <translation>กล้องเสมือน</translation>
    </message>
    <message>
        <source>VirtualCameraGuide</source>
        <translation>อนุญาตส่วนขยายกล้องของ %1 (%2)</translation>
    </message>
    <message>
        <source>WaitToAuthorize</source>
        <translation>กำลังรอการอนุญาตจาก %1...</translation>
    </message>
    <message>
        <source>and the</source>
        <translation>และ</translation>
    </message>
    <message>
        <source>RemoteControlConnected</source>
        <translation>เชื่อมต่อรีโมทคอนโทรลแล้ว</translation>
    </message>
    <message>
        <source>RemoteControlNotConnectedTip</source>
        <translation>ไม่มีรีโมทคอนโทรลเชื่อมต่ออยู่ เสียบตัวรับสัญญาณ USB ของรีโมทเข้ากับคอมพิวเตอร์เครื่องนี้</translation>
    </message>
    <message>
        <source>PerfLevelGood</source>
        <translation>ดี</translation>
    </message>
    <message>
        <source>PerfLevelMid</source>
        <translation>จำกัด</translation>
    </message>
    <message>
        <source>PerfLevelBad</source>
        <translation>แย่</translation>
    </message>
    <message>
        <source>PreviewConnectingText</source>
        <translation>กำลังเชื่อมต่อ…</translation>
    </message>
    <message>
        <source>PreviewUpgradeModeText</source>
        <translation>กล้องนี้อยู่ในโหมดอัปเกรดและจะไม่แสดงภาพจนกว่าจะติดตั้งเฟิร์มแวร์ เปิด อุปกรณ์ เพื่ออัปเกรด</translation>
    </message>
    <message>
        <source>WirelessKeyRefusedTips</source>
        <translation>เครือข่าย “%1” ปฏิเสธรหัสผ่าน ตรวจสอบรหัสผ่าน (ตัวอักษรและตัวพิมพ์ตามเราเตอร์) แล้วลองอีกครั้ง หรือยกเลิกแล้วใช้กล้องผ่าน USB</translation>
    </message>
    <message>
        <source>WirelessNeverJoinedTips</source>
        <translation>กล้องรับรหัสผ่านแล้วแต่ไม่ได้เข้าร่วม “%1” ภายในเวลาที่กำหนด ย้ายกล้องให้ใกล้เราเตอร์และตรวจสอบว่าเครือข่ายเปิดอยู่ แล้วลองอีกครั้ง หรือยกเลิกแล้วใช้กล้องผ่าน USB</translation>
    </message>
    <message>
        <source>LiveReconnectingText</source>
        <translation>การเชื่อมต่อขาดหาย กำลังเชื่อมต่อใหม่ (ครั้งที่ %1 จาก %2)…</translation>
    </message>
    <message>
        <source>LiveReconnectFailedText</source>
        <translation>การสตรีมหยุดลง: ไม่สามารถเชื่อมต่อใหม่ได้ โปรดตรวจสอบเครือข่ายและเซิร์ฟเวอร์ แล้วเริ่มใหม่อีกครั้ง</translation>
    </message>
    <message>
        <source>PreviewNoVideoText</source>
        <translation>%1 เสียบอยู่แต่ไม่มีวิดีโอ โปรดเสียบใหม่อีกครั้ง หากยังไม่มีภาพ โปรดตรวจสอบว่าไม่มีโปรแกรมอื่นใช้งานอยู่</translation>
    </message>
</context>
</TS>
