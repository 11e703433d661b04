<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="vi_VN">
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
        <translation>Lật</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>Gương</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Ghi hình</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Cài đặt</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Hủy</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Xác nhận</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Ngôn ngữ</translation>
    </message>
    <message>
        <source>Min60</source>
        <translation>60 phút</translation>
    </message>
    <message>
        <source>Min30</source>
        <translation>30 phút</translation>
    </message>
    <message>
        <source>TooltipMiniLayout</source>
        <translation>Bố cục thu gọn</translation>
    </message>
    <message>
        <source>TooltipOpenPreviewWindow</source>
        <translation>Mở cửa sổ xem trước riêng</translation>
    </message>
    <message>
        <source>TooltipExitPreviewWindow</source>
        <translation>Đóng cửa sổ xem trước riêng</translation>
    </message>
    <message>
        <source>TooltipGlobalSettings</source>
        <translation>Cài đặt chung</translation>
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
        <translation>Tên thiết bị</translation>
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
        <translation>Nâng cấp</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Thiết bị</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Thiết bị</translation>
    </message>
    <message>
        <source>RemoteControl</source>
        <translation>Điều khiển từ xa</translation>
    </message>
    <message>
        <source>NoDeviceTips</source>
        <translation>Chưa có camera. Hãy cắm camera qua USB hoặc thêm camera Wi-Fi.</translation>
    </message>
    <message>
        <source>SwitchConnection</source>
        <translation>Chuyển giữa USB và Wi-Fi</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Kết nối lại</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Ngắt kết nối</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Gỡ bỏ</translation>
    </message>
    <message>
        <source>CopySuccess</source>
        <translation>Đã sao chép</translation>
    </message>
    <message>
        <source>ConnectionStatus</source>
        <translation>Kết nối</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Ngoại tuyến</translation>
    </message>
    <message>
        <source>WirelessConnected</source>
        <translation>Đã kết nối qua Wi-Fi</translation>
    </message>
    <message>
        <source>UsbConnected</source>
        <translation>Đã kết nối USB</translation>
    </message>
    <message>
        <source>UsbConnectedTips</source>
        <translation>Camera hiện cũng đã kết nối qua USB. Dùng kết nối USB?</translation>
    </message>
    <message>
        <source>UseUsb</source>
        <translation>Dùng USB</translation>
    </message>
    <message>
        <source>KeepWireless</source>
        <translation>Giữ Wi-Fi</translation>
    </message>
    <message>
        <source>UsbNotConnectedTips</source>
        <translation>Hãy kết nối camera bằng cáp USB, rồi chuyển lại.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ConnectWirelessDevice</source>
        <translation>Kết nối camera không dây</translation>
    </message>
    <message>
        <source>ConnectWirelessDeviceTips</source>
        <translation>Camera này có thể hoạt động qua Wi-Fi. Hãy thiết lập kết nối Wi-Fi để dùng mà không cần cáp.</translation>
    </message>
    <message>
        <source>ResetFailed</source>
        <translation>Đặt lại thất bại</translation>
    </message>
    <message>
        <source>ResetSuccess</source>
        <translation>Đã khôi phục cài đặt gốc</translation>
    </message>
    <message>
        <source>ResetRestartTips</source>
        <translation>Camera sẽ khởi động lại ngay.</translation>
    </message>
    <message>
        <source>KeyMapping</source>
        <translation>Gán phím</translation>
    </message>
    <message>
        <source>KeyMappingTips</source>
        <translation>Nhấn một phím trên điều khiển để xem chức năng của phím đó.</translation>
    </message>
    <message>
        <source>RemoteControlSetting</source>
        <translation>Cài đặt điều khiển từ xa</translation>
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
        <translation>Nâng cao</translation>
    </message>
    <message>
        <source>Assistance</source>
        <translation>Assistance</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Trạng thái</translation>
    </message>
    <message>
        <source>Explosure</source>
        <translation>Phơi sáng</translation>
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
        <translation>Độ sáng</translation>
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
        <translation>Tự động</translation>
    </message>
    <message>
        <source>AntiFlicker</source>
        <translation>Chống nhấp nháy</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Thu phóng</translation>
    </message>
    <message>
        <source>HdmiOutput</source>
        <translation>Đầu ra HDMI</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Đã kết nối</translation>
    </message>
    <message>
        <source>NotConnected</source>
        <translation>Chưa kết nối</translation>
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
        <translation>Khóa phơi sáng</translation>
    </message>
    <message>
        <source>WhiteBalanceLock</source>
        <translation>Khóa cân bằng trắng</translation>
    </message>
    <message>
        <source>FocusLock</source>
        <translation>Khóa lấy nét</translation>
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
        <translation>Tỷ lệ khung hình</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Ghi hình</translation>
    </message>
    <message>
        <source>LiveStreaming</source>
        <translation>Phát trực tiếp</translation>
    </message>
    <message>
        <source>Hotkey</source>
        <translation>Phím tắt</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Phản hồi</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Hiển thị</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Giới thiệu</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>Ngang 16:9</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>Dọc 9:16</translation>
    </message>
    <message>
        <source>SegmentDuration</source>
        <translation>Thời lượng đoạn</translation>
    </message>
    <message>
        <source>RecordQuality</source>
        <translation>Chất lượng ghi hình</translation>
    </message>
    <message>
        <source>ChangeFolder</source>
        <translation>Đổi thư mục</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Độ phân giải</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>Tốc độ bit</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>Đang tải…</translation>
    </message>
    <message>
        <source>EnableHotkeys</source>
        <translation>Phím tắt bàn phím</translation>
    </message>
    <message>
        <source>EnableGlobalHotkeys</source>
        <translation>Phím tắt trong ứng dụng khác</translation>
    </message>
    <message>
        <source>DownloadLog</source>
        <translation>Tải nhật ký</translation>
    </message>
    <message>
        <source>OpenLogFolder</source>
        <translation>Mở thư mục nhật ký</translation>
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
        <translation>Tải ứng dụng đi kèm</translation>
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
        <translation>120 phút</translation>
    </message>
    <message>
        <source>Min15</source>
        <translation>15 phút</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>Không suy hao</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Cao</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>Trung bình</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Thấp</translation>
    </message>
    <message>
        <source>NewVersionFound</source>
        <translation>Phiên bản mới</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Để sau</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>Cài đặt</translation>
    </message>
    <message>
        <source>FeedbackDescription</source>
        <translation>Mô tả sự cố</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>SendDeviceDetails</source>
        <translation>Gửi thông tin thiết bị</translation>
    </message>
    <message>
        <source>SendLogs</source>
        <translation>Gửi nhật ký</translation>
    </message>
    <message>
        <source>SendCrashLogs</source>
        <translation>Gửi báo cáo sự cố</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>Gửi</translation>
    </message>
    <message>
        <source>FeedbackSubmitSuccess</source>
        <translation>Feedback received. Our support team will reply within 24 hours on business days.</translation>
    </message>
    <message>
        <source>SendFailed</source>
        <translation>Gửi phản hồi thất bại</translation>
    </message>
    <message>
        <source>PleaseCheckNetwork</source>
        <translation>Không có mạng</translation>
    </message>
    <message>
        <source>AudioMode</source>
        <translation>Chế độ âm thanh</translation>
    </message>
    <message>
        <source>AutoPowerOff</source>
        <translation>Tự động tắt nguồn</translation>
    </message>
    <message>
        <source>AutoPrivacy</source>
        <translation>Riêng tư tự động</translation>
    </message>
    <message>
        <source>DeviceMode</source>
        <translation>Chế độ thiết bị</translation>
    </message>
    <message>
        <source>EffectsRestore</source>
        <translation>Khôi phục hiệu ứng</translation>
    </message>
    <message>
        <source>FactoryReset</source>
        <translation>Khôi phục cài đặt gốc</translation>
    </message>
    <message>
        <source>FactoryResetTips</source>
        <translation>Khôi phục camera về cài đặt gốc? Cài đặt hiện tại sẽ bị mất.</translation>
    </message>
    <message>
        <source>IKnow</source>
        <translation>Đã hiểu</translation>
    </message>
    <message>
        <source>LowLight</source>
        <translation>Tăng cường thiếu sáng</translation>
    </message>
    <message>
        <source>NetworkPerfLagTip</source>
        <translation>Kết nối mạng yếu; theo dõi có thể bị trễ.</translation>
    </message>
    <message>
        <source>PalmGesture</source>
        <translation>Cử chỉ lòng bàn tay</translation>
    </message>
    <message>
        <source>Stabilization</source>
        <translation>Chống rung</translation>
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
        <translation>Tốc độ bám theo</translation>
    </message>
    <message>
        <source>RollAxis</source>
        <translation>Trục lăn</translation>
    </message>
    <message>
        <source>ExitProtect</source>
        <translation>Bảo vệ khi thoát</translation>
    </message>
    <message>
        <source>AutoRotate</source>
        <translation>Tự động xoay</translation>
    </message>
    <message>
        <source>CameraDirection</source>
        <translation>Hướng video</translation>
    </message>
    <message>
        <source>UnionRemote</source>
        <translation>Ghép điều khiển</translation>
    </message>
    <message>
        <source>PresetPos</source>
        <translation>Vị trí đặt sẵn</translation>
    </message>
    <message>
        <source>PowerOnPos</source>
        <translation>Vị trí khi bật</translation>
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
        <translation>Xóa</translation>
    </message>
    <message>
        <source>Meter</source>
        <translation>Đo sáng</translation>
    </message>
    <message>
        <source>FocusMode</source>
        <translation>Chế độ lấy nét</translation>
    </message>
    <message>
        <source>WbFineTune</source>
        <translation>Tinh chỉnh cân bằng trắng</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Trung bình</translation>
    </message>
    <message>
        <source>Central</source>
        <translation>Trung tâm</translation>
    </message>
    <message>
        <source>Spot</source>
        <translation>Điểm</translation>
    </message>
    <message>
        <source>FaceFocus</source>
        <translation>Khuôn mặt</translation>
    </message>
    <message>
        <source>CustomFocus</source>
        <translation>Vùng đã chọn</translation>
    </message>
    <message>
        <source>CenterFocus</source>
        <translation>Trung tâm</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Battery Light</translation>
    </message>
    <message>
        <source>LedIndicatorColor</source>
        <translation>Màu đèn báo</translation>
    </message>
    <message>
        <source>TurnOffLedTips</source>
        <translation>Tắt đèn trạng thái?</translation>
    </message>
    <message>
        <source>ElectricEnoughContent</source>
        <translation>Nguồn USB không đủ sẽ làm giảm độ sáng đèn</translation>
    </message>
    <message>
        <source>FillLight</source>
        <translation>Đèn bổ sung</translation>
    </message>
    <message>
        <source>LightMode</source>
        <translation>Chế độ đèn</translation>
    </message>
    <message>
        <source>AmbientLight</source>
        <translation>Ánh sáng môi trường</translation>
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
        <translation>Bảng màu</translation>
    </message>
    <message>
        <source>FavoriteColors</source>
        <translation>Màu yêu thích</translation>
    </message>
    <message>
        <source>Breathing</source>
        <translation>Nhịp thở</translation>
    </message>
    <message>
        <source>PowerOnEffect</source>
        <translation>Hiệu ứng đèn khi bật</translation>
    </message>
    <message>
        <source>FillLightFavoriteExistTips</source>
        <translation>Màu này đã có trong mục yêu thích</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Xanh lam</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Xanh lục</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Đỏ</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Vàng</translation>
    </message>
    <message>
        <source>PowerOnWhenUsbConnect</source>
        <translation>Bật nguồn khi cắm USB</translation>
    </message>
    <message>
        <source>ResetName</source>
        <translation>Đặt lại tên</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Lưu</translation>
    </message>
    <message>
        <source>SingleClickSetOfPower</source>
        <translation>Nhấn nút nguồn một lần</translation>
    </message>
    <message>
        <source>TrackEverythingFrameSizeFailedTips</source>
        <translation>Vùng đã chọn quá nhỏ hoặc quá lớn để theo dõi.</translation>
    </message>
    <message>
        <source>TrackEverythingGuideTips</source>
        <translation>Vẽ khung quanh đối tượng bạn muốn camera theo dõi.</translation>
    </message>
    <message>
        <source>TrackEverythingLostExitTips</source>
        <translation>Mất đối tượng quá lâu; đã kết thúc theo dõi.</translation>
    </message>
    <message>
        <source>TrackEverythingSelectTargetFailedTips</source>
        <translation>Không thể chọn đối tượng đó. Vui lòng thử lại.</translation>
    </message>
    <message>
        <source>TrackEverythingTargetLostTips</source>
        <translation>Mất đối tượng, đang tìm…</translation>
    </message>
    <message>
        <source>YesGesture</source>
        <translation>Cử chỉ chữ V</translation>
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
        <translation>Giữ để so sánh với bản gốc</translation>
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
        <translation>Hình gốc</translation>
    </message>
    <message>
        <source>ColorGradingPalette</source>
        <translation>Chỉnh màu</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAll</source>
        <translation>Khôi phục tất cả</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAllConfirm</source>
        <translation>Khôi phục mọi màu về mặc định?</translation>
    </message>
    <message>
        <source>ColorGradingReset</source>
        <translation>Đặt lại</translation>
    </message>
    <message>
        <source>ColorGradingFilter</source>
        <translation>Bộ lọc</translation>
    </message>
    <message>
        <source>ColorGradingStrength</source>
        <translation>Cường độ</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>HoldToCompare</source>
        <translation>Giữ để so sánh</translation>
    </message>
    <message>
        <source>ColorPick</source>
        <translation>Chọn màu</translation>
    </message>
    <message>
        <source>FirmwareUpgradeBatteryLow</source>
        <translation>Chỉ có thể nâng cấp thiết bị khi pin trên 50%. Vui lòng sạc trước.</translation>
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
        <translation>Không có thẻ SD</translation>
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
        <translation>Không giới hạn</translation>
    </message>
    <message>
        <source>FPS</source>
        <translation>FPS</translation>
    </message>
    <message>
        <source>BuildInMic</source>
        <translation>Micrô tích hợp</translation>
    </message>
    <message>
        <source>ExternalMic</source>
        <translation>Micrô ngoài</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Micrô</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>Khuếch đại</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Âm lượng</translation>
    </message>
    <message>
        <source>AutoGain</source>
        <translation>Tự động khuếch đại</translation>
    </message>
    <message>
        <source>SdRecording</source>
        <translation>Ghi hình vào thẻ SD</translation>
    </message>
    <message>
        <source>FrameRate</source>
        <translation>Tốc độ khung hình</translation>
    </message>
    <message>
        <source>MaxFileLength</source>
        <translation>Độ dài tệp tối đa</translation>
    </message>
    <message>
        <source>StartRecording</source>
        <translation>Bắt đầu ghi hình</translation>
    </message>
    <message>
        <source>SdRecordNotAvailable</source>
        <translation>Không thể ghi hình vào thẻ SD với định dạng xem trước hiện tại.</translation>
    </message>
    <message>
        <source>SdCard</source>
        <translation>Thẻ SD</translation>
    </message>
    <message>
        <source>FirmwareUpgrade</source>
        <translation>Nâng cấp firmware</translation>
    </message>
    <message>
        <source>Upgrading</source>
        <translation>Đang nâng cấp</translation>
    </message>
    <message>
        <source>UpgradeSuccess</source>
        <translation>Nâng cấp thành công</translation>
    </message>
    <message>
        <source>UpgradeFailed</source>
        <translation>Nâng cấp thất bại</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNoPackage</source>
        <translation>Không tìm thấy gói firmware cho camera này. Hãy kiểm tra kết nối mạng rồi thử lại.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeDisconnected</source>
        <translation>Camera đã bị ngắt kết nối. Hãy cắm lại rồi bắt đầu nâng cấp lại.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeFlasherFailed</source>
        <translation>Camera không nhận firmware. Hãy giữ camera được cắm và bắt đầu nâng cấp lại.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNotFirmware</source>
        <translation>Tệp này không phải firmware cho camera này; chưa có gì được ghi. Hãy chọn tệp firmware dành cho mẫu này (hoặc tải lại), rồi bắt đầu nâng cấp lại.</translation>
    </message>
    <message>
        <source>FirmwareUpgradeTimedOut</source>
        <translation>Hết thời gian chờ: camera đã ngừng phản hồi. Hãy rút ra, cắm lại rồi bắt đầu nâng cấp lại.</translation>
    </message>
    <message>
        <source>UpgradeTips</source>
        <translation>Giữ camera kết nối cho đến khi nâng cấp xong.</translation>
    </message>
    <message>
        <source>OfflineUpgradeFile</source>
        <translation>Nâng cấp từ tệp</translation>
    </message>
    <message>
        <source>OfflineUpgradeFolder</source>
        <translation>Nâng cấp từ thư mục gói</translation>
    </message>
    <message>
        <source>ContinueUpgrade</source>
        <translation>Vẫn nâng cấp</translation>
    </message>
    <message>
        <source>FirmwareUnsupportedTips</source>
        <translation>Firmware này dành cho mẫu máy mà chương trình không hỗ trợ (PID %1).</translation>
    </message>
    <message>
        <source>FirmwareModelChangeTips</source>
        <translation>Firmware này dành cho mẫu máy khác (PID %1), không phải camera này.</translation>
    </message>
    <message>
        <source>FirmwareWeakEvidenceTips</source>
        <translation>Nội dung tệp không xác nhận được thiết bị đích.</translation>
    </message>
    <message>
        <source>ChooseNetwork</source>
        <translation>Chọn mạng</translation>
    </message>
    <message>
        <source>EnterPassword</source>
        <translation>Mật khẩu cho</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Kết nối</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Đang kết nối</translation>
    </message>
    <message>
        <source>Disconnecting</source>
        <translation>Đang ngắt kết nối</translation>
    </message>
    <message>
        <source>WirelessConnectFailed</source>
        <translation>Camera không thể kết nối mạng</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Thử lại</translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation>đã mã hóa</translation>
    </message>
    <message>
        <source>UseNetwork</source>
        <translation>Dùng mạng</translation>
    </message>
    <message>
        <source>WirelessReconnectFailedTip</source>
        <translation>Camera không thể kết nối lại mạng.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Đóng</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Tài khoản</translation>
    </message>
    <message>
        <source>AddFoundNetCamera</source>
        <translation>Thêm</translation>
    </message>
    <message>
        <source>AddPicture</source>
        <translation>Thêm ảnh</translation>
    </message>
    <message>
        <source>AddPlatform</source>
        <translation>Thêm nền tảng</translation>
    </message>
    <message>
        <source>AddWirelessDevice</source>
        <translation>Thêm camera Wi-Fi</translation>
    </message>
    <message>
        <source>AllMute</source>
        <translation>Tắt hết tiếng</translation>
    </message>
    <message>
        <source>Already have an account? Sign in</source>
        <translation>Đã có tài khoản? Đăng nhập</translation>
    </message>
    <message>
        <source>AreaClip</source>
        <translation>Cắt vùng</translation>
    </message>
    <message>
        <source>AreaClipConvexTip</source>
        <translation>Hãy vẽ một vùng lồi: mọi góc phải rẽ cùng một hướng.</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Âm thanh</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Quay lại</translation>
    </message>
    <message>
        <source>BalancedFirst</source>
        <translation>Cân bằng</translation>
    </message>
    <message>
        <source>Beauty</source>
        <translation>Làm đẹp</translation>
    </message>
    <message>
        <source>By continuing you accept the</source>
        <translation>Khi tiếp tục, bạn đồng ý với</translation>
    </message>
    <message>
        <source>CameraDisconnectedText</source>
        <translation>Camera đã ngắt kết nối. Hãy cắm lại hoặc kết nối lại để xem hình ảnh.</translation>
    </message>
    <message>
        <source>CameraOccupiedText</source>
        <translation>Camera đang được ứng dụng khác sử dụng.</translation>
    </message>
    <message>
        <source>CameraUpgradingText</source>
        <translation>Đang nâng cấp firmware của camera; hình ảnh sẽ hiển thị lại khi nâng cấp xong.</translation>
    </message>
    <message>
        <source>Change e-mail address</source>
        <translation>Đổi địa chỉ email</translation>
    </message>
    <message>
        <source>Change mobile number</source>
        <translation>Đổi số điện thoại</translation>
    </message>
    <message>
        <source>Change password</source>
        <translation>Đổi mật khẩu</translation>
    </message>
    <message>
        <source>Choose an avatar</source>
        <translation>Chọn ảnh đại diện</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Tiếp tục</translation>
    </message>
    <message>
        <source>Continue with Apple</source>
        <translation>Tiếp tục với Apple</translation>
    </message>
    <message>
        <source>Continue with Google</source>
        <translation>Tiếp tục với Google</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Sao chép</translation>
    </message>
    <message>
        <source>Create account</source>
        <translation>Tạo tài khoản</translation>
    </message>
    <message>
        <source>Create an account</source>
        <translation>Tạo tài khoản</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Tùy chỉnh</translation>
    </message>
    <message>
        <source>CustomThemePlaceholder</source>
        <translation>Chủ đề trong một dòng</translation>
    </message>
    <message>
        <source>CustomizedText</source>
        <translation>Đã tùy chỉnh</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Xóa</translation>
    </message>
    <message>
        <source>DeviceModel</source>
        <translation>Mẫu máy</translation>
    </message>
    <message>
        <source>DeviceZoomNear</source>
        <translation>Gần</translation>
    </message>
    <message>
        <source>DeviceZoomUnavailable</source>
        <translation>Không thể dùng zoom thiết bị ở độ phân giải hiện tại</translation>
    </message>
    <message>
        <source>DeviceZoomWide</source>
        <translation>Rộng</translation>
    </message>
    <message>
        <source>E-mail address</source>
        <translation>Địa chỉ email</translation>
    </message>
    <message>
        <source>E-mail address: </source>
        <translation>Địa chỉ email: </translation>
    </message>
    <message>
        <source>E-mail code</source>
        <translation>Mã email</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Sửa</translation>
    </message>
    <message>
        <source>Enter a valid e-mail address.</source>
        <translation>Hãy nhập địa chỉ email hợp lệ.</translation>
    </message>
    <message>
        <source>Enter a valid mobile number.</source>
        <translation>Hãy nhập số điện thoại hợp lệ.</translation>
    </message>
    <message>
        <source>Enter the same password twice, at most 40 characters.</source>
        <translation>Hãy nhập cùng một mật khẩu hai lần, tối đa 40 ký tự.</translation>
    </message>
    <message>
        <source>Enter your password.</source>
        <translation>Hãy nhập mật khẩu.</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Xuất</translation>
    </message>
    <message>
        <source>ExtraDescription</source>
        <translation>Thông tin khác (tùy chọn)</translation>
    </message>
    <message>
        <source>Face</source>
        <translation>Khuôn mặt</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>Nữ</translation>
    </message>
    <message>
        <source>FirewallWarningText</source>
        <translation>Tường lửa đang chặn kết nối tới camera Wi-Fi. Hãy cho phép VANTREL STUDIO trong cài đặt tường lửa.</translation>
    </message>
    <message>
        <source>FirewallWarningTitle</source>
        <translation>Truy cập mạng bị chặn</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>Quên mật khẩu?</translation>
    </message>
    <message>
        <source>FoundNetCameraAddFailed</source>
        <translation>Không thể kết nối tới:</translation>
    </message>
    <message>
        <source>FoundNetCameras</source>
        <translation>Camera trên mạng này</translation>
    </message>
    <message>
        <source>Generate</source>
        <translation>Tạo</translation>
    </message>
    <message>
        <source>GeneratingScript</source>
        <translation>Đang viết kịch bản…</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Đầu vào</translation>
    </message>
    <message>
        <source>Inspiration</source>
        <translation>Cảm hứng</translation>
    </message>
    <message>
        <source>KeyAiFollow</source>
        <translation>Bật/tắt theo dõi AI</translation>
    </message>
    <message>
        <source>KeyCenter</source>
        <translation>Về giữa</translation>
    </message>
    <message>
        <source>KeyDown</source>
        <translation>Xoay xuống</translation>
    </message>
    <message>
        <source>KeyLarge</source>
        <translation>Phóng to</translation>
    </message>
    <message>
        <source>KeyLeft</source>
        <translation>Xoay trái</translation>
    </message>
    <message>
        <source>KeyPresetPos</source>
        <translation>Đến vị trí đặt sẵn</translation>
    </message>
    <message>
        <source>KeyReduce</source>
        <translation>Thu nhỏ</translation>
    </message>
    <message>
        <source>KeyRight</source>
        <translation>Xoay phải</translation>
    </message>
    <message>
        <source>KeySwitchDevice</source>
        <translation>Chuyển camera</translation>
    </message>
    <message>
        <source>KeyUp</source>
        <translation>Xoay lên</translation>
    </message>
    <message>
        <source>LandscapeModeText</source>
        <translation>Tỷ lệ khung hình ban đầu là 16:9; có thể đổi trong cài đặt chung.</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Phát trực tiếp</translation>
    </message>
    <message>
        <source>LiveErrorText</source>
        <translation>Phát trực tiếp thất bại. Hãy kiểm tra mạng hoặc cấu hình phát trực tiếp.</translation>
    </message>
    <message>
        <source>LiveMode</source>
        <translation>Chế độ phát trực tiếp</translation>
    </message>
    <message>
        <source>LiveText</source>
        <translation>Trực tiếp</translation>
    </message>
    <message>
        <source>LowLatencyFirst</source>
        <translation>Độ trễ thấp</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>Nam</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Thủ công</translation>
    </message>
    <message>
        <source>Me</source>
        <translation>Tôi</translation>
    </message>
    <message>
        <source>Min1</source>
        <translation>1 phút</translation>
    </message>
    <message>
        <source>Min10s</source>
        <translation>10 giây</translation>
    </message>
    <message>
        <source>Mobile number</source>
        <translation>Số điện thoại</translation>
    </message>
    <message>
        <source>Mobile number: </source>
        <translation>Số điện thoại: </translation>
    </message>
    <message>
        <source>MonitorUnavailable</source>
        <translation>Không thể phát âm thanh giám sát trên loa này.</translation>
    </message>
    <message>
        <source>Monitoring</source>
        <translation>Giám sát</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Thêm</translation>
    </message>
    <message>
        <source>BringForward</source>
        <translation>Đưa lên một lớp</translation>
    </message>
    <message>
        <source>SendBackward</source>
        <translation>Đưa xuống một lớp</translation>
    </message>
    <message>
        <source>BringToFront</source>
        <translation>Đưa lên trên cùng</translation>
    </message>
    <message>
        <source>SendToBack</source>
        <translation>Đưa xuống dưới cùng</translation>
    </message>
    <message>
        <source>MultiView</source>
        <translation>Nhiều khung</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Tắt tiếng</translation>
    </message>
    <message>
        <source>MuteMode</source>
        <translation>Tắt âm thanh</translation>
    </message>
    <message>
        <source>NetDeviceConflictTips</source>
        <translation>Một thiết bị khác tại %2 đã phản hồi với tư cách camera “%1”, vốn đang kết nối tại %3. Thiết bị đó chưa được kết nối.</translation>
    </message>
    <message>
        <source>NetDeviceConflictUntrustedTips</source>
        <translation>Một thiết bị khác tại %2 đã phản hồi với tư cách camera “%1”, đang được kết nối tại %3. Thiết bị đó chưa được kết nối. Để chỉ camera của bạn được kết nối với tên “%1”, hãy xóa camera rồi thêm lại.</translation>
    </message>
    <message>
        <source>NetDeviceImpostorTips</source>
        <translation>Thiết bị tại %2 (%3) đã phản hồi với tư cách camera đã lưu “%1”, nhưng không phải camera đó. Thiết bị đó chưa được kết nối.</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Không bao giờ</translation>
    </message>
    <message>
        <source>New e-mail address</source>
        <translation>Địa chỉ email mới</translation>
    </message>
    <message>
        <source>New mobile number</source>
        <translation>Số điện thoại mới</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>Mật khẩu mới</translation>
    </message>
    <message>
        <source>New password again</source>
        <translation>Nhập lại mật khẩu mới</translation>
    </message>
    <message>
        <source>Nickname</source>
        <translation>Biệt danh</translation>
    </message>
    <message>
        <source>NoFoundNetCameraTips</source>
        <translation>Chưa có camera mới nào phản hồi trên mạng này.</translation>
    </message>
    <message>
        <source>NoRemind</source>
        <translation>Không nhắc lại</translation>
    </message>
    <message>
        <source>NoWirelessCandidateTips</source>
        <translation>Hãy cắm camera Wi-Fi qua USB: camera sẽ hiện ở đây để thiết lập mạng.</translation>
    </message>
    <message>
        <source>NoiseReductionMode</source>
        <translation>Giảm nhiễu</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Không</translation>
    </message>
    <message>
        <source>Not specified</source>
        <translation>Không xác định</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>Tắt</translation>
    </message>
    <message>
        <source>Origin</source>
        <translation>Âm gốc</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Đầu ra</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Mật khẩu</translation>
    </message>
    <message>
        <source>Password (at most 40 characters)</source>
        <translation>Mật khẩu (tối đa 40 ký tự)</translation>
    </message>
    <message>
        <source>Password again</source>
        <translation>Nhập lại mật khẩu</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Số điện thoại</translation>
    </message>
    <message>
        <source>PickupMode</source>
        <translation>Bật âm thanh</translation>
    </message>
    <message>
        <source>PickupWithVideoMode</source>
        <translation>Theo video</translation>
    </message>
    <message>
        <source>PortraitTracking</source>
        <translation>Theo dõi người</translation>
    </message>
    <message>
        <source>PresetPosAdd</source>
        <translation>Thêm</translation>
    </message>
    <message>
        <source>PresetPosCount</source>
        <translation>Vị trí đặt sẵn %1/%2</translation>
    </message>
    <message>
        <source>PresetPosDeleteTips</source>
        <translation>Xóa vị trí đặt sẵn %1?</translation>
    </message>
    <message>
        <source>PresetPosEmptyTips</source>
        <translation>Chưa có vị trí đặt sẵn: hãy hướng camera rồi thêm.</translation>
    </message>
    <message>
        <source>PreviewOpenFailedText</source>
        <translation>Không thể mở hình ảnh camera.</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>Riêng tư</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Chính sách quyền riêng tư</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Hồ sơ</translation>
    </message>
    <message>
        <source>PurchaseChannel</source>
        <translation>Nơi mua</translation>
    </message>
    <message>
        <source>RecordButtonText</source>
        <translation>Ghi hình</translation>
    </message>
    <message>
        <source>RecordFpsLimit</source>
        <translation>Ghi hình hỗ trợ tối đa 4K30FPS</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Làm mới</translation>
    </message>
    <message>
        <source>Refreshing</source>
        <translation>Đang làm mới…</translation>
    </message>
    <message>
        <source>Regenerate</source>
        <translation>Tạo lại</translation>
    </message>
    <message>
        <source>Resend (%1 s)</source>
        <translation>Gửi lại (%1 s)</translation>
    </message>
    <message>
        <source>Reset password</source>
        <translation>Đặt lại mật khẩu</translation>
    </message>
    <message>
        <source>RestartPC</source>
        <translation>Khởi động lại</translation>
    </message>
    <message>
        <source>RestartPCContext</source>
        <translation>Hãy khởi động lại ứng dụng để dùng camera ảo.</translation>
    </message>
    <message>
        <source>RtmpName</source>
        <translation>Tên</translation>
    </message>
    <message>
        <source>RtmpUrl</source>
        <translation>URL máy chủ</translation>
    </message>
    <message>
        <source>SMS code</source>
        <translation>Mã SMS</translation>
    </message>
    <message>
        <source>Screenshot</source>
        <translation>Chụp màn hình</translation>
    </message>
    <message>
        <source>SearchNetCameras</source>
        <translation>Tìm lại</translation>
    </message>
    <message>
        <source>Send code</source>
        <translation>Gửi mã</translation>
    </message>
    <message>
        <source>SerialNumber</source>
        <translation>Số sê-ri</translation>
    </message>
    <message>
        <source>ShowWifiSignalInfo</source>
        <translation>Hiện thông tin tín hiệu Wi-Fi</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Đăng nhập</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Đăng xuất</translation>
    </message>
    <message>
        <source>Sign out of this account on this computer?</source>
        <translation>Đăng xuất tài khoản này trên máy tính này?</translation>
    </message>
    <message>
        <source>Signed in with Apple</source>
        <translation>Đã đăng nhập bằng Apple</translation>
    </message>
    <message>
        <source>Signed in with Google</source>
        <translation>Đã đăng nhập bằng Google</translation>
    </message>
    <message>
        <source>SingleView</source>
        <translation>Một khung</translation>
    </message>
    <message>
        <source>StabilityFirst</source>
        <translation>Ổn định</translation>
    </message>
    <message>
        <source>StartSdRecording</source>
        <translation>Ghi hình (thẻ SD)</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Dừng</translation>
    </message>
    <message>
        <source>StopRecord</source>
        <translation>Dừng</translation>
    </message>
    <message>
        <source>StopVirCameraText</source>
        <translation>Bạn có chắc muốn dừng dùng camera này làm camera ảo?</translation>
    </message>
    <message>
        <source>StreamKey</source>
        <translation>Khóa luồng</translation>
    </message>
    <message>
        <source>Terms of Service</source>
        <translation>Điều khoản dịch vụ</translation>
    </message>
    <message>
        <source>The code has at least 4 characters.</source>
        <translation>Mã có ít nhất 4 ký tự.</translation>
    </message>
    <message>
        <source>Tracking</source>
        <translation>Theo dõi</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>Bật tiếng</translation>
    </message>
    <message>
        <source>UpgradeMode</source>
        <translation>Chế độ nâng cấp</translation>
    </message>
    <message>
        <source>UpgradeModeTips</source>
        <translation>Camera này đang ở chế độ nâng cấp: camera chờ firmware mới và không có chức năng nào khác cho đến khi nâng cấp xong.</translation>
    </message>
    <message>
        <source>Verification code</source>
        <translation>Mã xác minh</translation>
    </message>
    <message>
        <source>VirtualCamera</source>
        <translation>Camera ảo</translation>
    </message>
    <message>
        <source>VirtualCameraGuide</source>
        <translation>Hãy cho phép tiện ích camera của %1 (%2).</translation>
    </message>
    <message>
        <source>WaitToAuthorize</source>
        <translation>Đang chờ %1 cấp quyền...</translation>
    </message>
    <message>
        <source>and the</source>
        <translation>và</translation>
    </message>
    <message>
        <source>RemoteControlConnected</source>
        <translation>Đã kết nối điều khiển từ xa.</translation>
    </message>
    <message>
        <source>RemoteControlNotConnectedTip</source>
        <translation>Chưa kết nối điều khiển từ xa. Hãy cắm bộ thu USB của nó vào máy tính này.</translation>
    </message>
    <message>
        <source>PerfLevelGood</source>
        <translation>Tốt</translation>
    </message>
    <message>
        <source>PerfLevelMid</source>
        <translation>Hạn chế</translation>
    </message>
    <message>
        <source>PerfLevelBad</source>
        <translation>Kém</translation>
    </message>
    <message>
        <source>PreviewConnectingText</source>
        <translation>Đang kết nối…</translation>
    </message>
    <message>
        <source>PreviewUpgradeModeText</source>
        <translation>Camera này đang ở chế độ nâng cấp và không hiển thị hình ảnh cho đến khi cài đặt firmware. Mở Thiết bị để nâng cấp.</translation>
    </message>
    <message>
        <source>WirelessKeyRefusedTips</source>
        <translation>Mạng “%1” đã từ chối mật khẩu. Kiểm tra mật khẩu (ký tự và chữ hoa/thường như trên bộ định tuyến) rồi thử lại; hoặc hủy và dùng camera qua USB.</translation>
    </message>
    <message>
        <source>WirelessNeverJoinedTips</source>
        <translation>Camera đã nhận mật khẩu nhưng không kết nối được “%1” kịp thời. Đưa camera lại gần bộ định tuyến và kiểm tra mạng đang bật, rồi thử lại; hoặc hủy và dùng camera qua USB.</translation>
    </message>
    <message>
        <source>LiveReconnectingText</source>
        <translation>Mất kết nối. Đang kết nối lại (lần %1/%2)…</translation>
    </message>
    <message>
        <source>LiveReconnectFailedText</source>
        <translation>Buổi phát đã dừng: không thể kết nối lại. Hãy kiểm tra mạng và máy chủ, rồi bắt đầu lại.</translation>
    </message>
    <message>
        <source>PreviewNoVideoText</source>
        <translation>%1 đã được cắm nhưng không có video. Hãy cắm lại; nếu vẫn không có hình, hãy kiểm tra xem có chương trình nào khác đang dùng nó không.</translation>
    </message>
</context>
</TS>
