<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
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
        <translation>翻轉</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>鏡像</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>錄製</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>確認</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>語言</translation>
    </message>
    <message>
        <source>Min60</source>
        <translation>60分鐘</translation>
    </message>
    <message>
        <source>Min30</source>
        <translation>30分鐘</translation>
    </message>
    <message>
        <source>Min15</source>
        <translation>15分鐘</translation>
    </message>
    <message>
        <source>Hour2</source>
        <translation>2小時</translation>
    </message>
    <message>
        <source>LandscapeTips</source>
        <translation>開播前切換為橫屏？</translation>
    </message>
    <message>
        <source>TooltipMiniLayout</source>
        <translation>緊湊版面</translation>
    </message>
    <message>
        <source>TooltipOpenPreviewWindow</source>
        <translation>開啟獨立預覽視窗</translation>
    </message>
    <message>
        <source>TooltipExitPreviewWindow</source>
        <translation>關閉獨立預覽視窗</translation>
    </message>
    <message>
        <source>TooltipGlobalSettings</source>
        <translation>全域設定</translation>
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
        <translation>裝置名稱</translation>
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
        <translation>更新</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>裝置</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>裝置</translation>
    </message>
    <message>
        <source>RemoteControl</source>
        <translation>遙控器</translation>
    </message>
    <message>
        <source>NoDeviceTips</source>
        <translation>尚無攝影機。請透過 USB 連接攝影機，或新增 Wi-Fi 攝影機。</translation>
    </message>
    <message>
        <source>SwitchConnection</source>
        <translation>切換 USB / Wi-Fi 連線</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>重新連線</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>中斷連線</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>移除</translation>
    </message>
    <message>
        <source>CopySuccess</source>
        <translation>已複製</translation>
    </message>
    <message>
        <source>ConnectionStatus</source>
        <translation>連線</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>離線</translation>
    </message>
    <message>
        <source>WirelessConnected</source>
        <translation>已透過 Wi-Fi 連線</translation>
    </message>
    <message>
        <source>UsbConnected</source>
        <translation>USB 已連線</translation>
    </message>
    <message>
        <source>UsbConnectedTips</source>
        <translation>攝影機現已同時透過 USB 連線。要使用 USB 連線嗎？</translation>
    </message>
    <message>
        <source>UseUsb</source>
        <translation>使用 USB</translation>
    </message>
    <message>
        <source>KeepWireless</source>
        <translation>保持 Wi-Fi</translation>
    </message>
    <message>
        <source>UsbNotConnectedTips</source>
        <translation>請用 USB 線連接攝影機，然後再次切換。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>ConnectWirelessDevice</source>
        <translation>連線無線攝影機</translation>
    </message>
    <message>
        <source>ConnectWirelessDeviceTips</source>
        <translation>此攝影機支援 Wi-Fi。設定 Wi-Fi 連線後即可免接線使用。</translation>
    </message>
    <message>
        <source>ResetFailed</source>
        <translation>重設失敗</translation>
    </message>
    <message>
        <source>ResetSuccess</source>
        <translation>已恢復原廠設定</translation>
    </message>
    <message>
        <source>ResetRestartTips</source>
        <translation>攝影機即將重新啟動。</translation>
    </message>
    <message>
        <source>KeyMapping</source>
        <translation>按鍵對應</translation>
    </message>
    <message>
        <source>KeyMappingTips</source>
        <translation>按下遙控器上的按鍵，即可查看其功能。</translation>
    </message>
    <message>
        <source>RemoteControlSetting</source>
        <translation>遙控器設定</translation>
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
        <translation>進階</translation>
    </message>
    <message>
        <source>Assistance</source>
        <translation>Assistance</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>狀態</translation>
    </message>
    <message>
        <source>Explosure</source>
        <translation>曝光</translation>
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
        <translation>亮度</translation>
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
        <translation>自動</translation>
    </message>
    <message>
        <source>AntiFlicker</source>
        <translation>抗閃爍</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>變焦</translation>
    </message>
    <message>
        <source>HdmiOutput</source>
        <translation>HDMI 輸出</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>已連線</translation>
    </message>
    <message>
        <source>NotConnected</source>
        <translation>未連線</translation>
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
        <translation>曝光鎖定</translation>
    </message>
    <message>
        <source>WhiteBalanceLock</source>
        <translation>白平衡鎖定</translation>
    </message>
    <message>
        <source>FocusLock</source>
        <translation>對焦鎖定</translation>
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
        <translation>畫面比例</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>錄影</translation>
    </message>
    <message>
        <source>LiveStreaming</source>
        <translation>直播</translation>
    </message>
    <message>
        <source>Hotkey</source>
        <translation>快速鍵</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>意見回饋</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>顯示</translation>
    </message>
    <message>
        <source>About</source>
        <translation>關於</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>橫向 16:9</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>直向 9:16</translation>
    </message>
    <message>
        <source>SegmentDuration</source>
        <translation>分段長度</translation>
    </message>
    <message>
        <source>RecordQuality</source>
        <translation>錄影畫質</translation>
    </message>
    <message>
        <source>ChangeFolder</source>
        <translation>變更資料夾</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>解析度</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>位元率</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>載入中…</translation>
    </message>
    <message>
        <source>EnableHotkeys</source>
        <translation>鍵盤快速鍵</translation>
    </message>
    <message>
        <source>EnableGlobalHotkeys</source>
        <translation>在其他應用程式中使用快速鍵</translation>
    </message>
    <message>
        <source>DownloadLog</source>
        <translation>下載記錄檔</translation>
    </message>
    <message>
        <source>OpenLogFolder</source>
        <translation>開啟記錄檔資料夾</translation>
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
        <translation>下載配套 App</translation>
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
        <translation>120分鐘</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>無損</translation>
    </message>
    <message>
        <source>High</source>
        <translation>高</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>中</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>低</translation>
    </message>
    <message>
        <source>NewVersionFound</source>
        <translation>新版本</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>稍後</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>安裝</translation>
    </message>
    <message>
        <source>FeedbackDescription</source>
        <translation>描述問題</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>電子郵件</translation>
    </message>
    <message>
        <source>SendDeviceDetails</source>
        <translation>傳送裝置詳細資料</translation>
    </message>
    <message>
        <source>SendLogs</source>
        <translation>傳送記錄檔</translation>
    </message>
    <message>
        <source>SendCrashLogs</source>
        <translation>傳送當機報告</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>提交</translation>
    </message>
    <message>
        <source>FeedbackSubmitSuccess</source>
        <translation>Feedback received. Our support team will reply within 24 hours on business days.</translation>
    </message>
    <message>
        <source>SendFailed</source>
        <translation>意見回饋傳送失敗</translation>
    </message>
    <message>
        <source>PleaseCheckNetwork</source>
        <translation>無網路</translation>
    </message>
    <message>
        <source>AudioMode</source>
        <translation>音訊模式</translation>
    </message>
    <message>
        <source>AutoPowerOff</source>
        <translation>自動關機</translation>
    </message>
    <message>
        <source>AutoPrivacy</source>
        <translation>自動隱私</translation>
    </message>
    <message>
        <source>DeviceMode</source>
        <translation>裝置模式</translation>
    </message>
    <message>
        <source>EffectsRestore</source>
        <translation>還原效果</translation>
    </message>
    <message>
        <source>FactoryReset</source>
        <translation>恢復原廠設定</translation>
    </message>
    <message>
        <source>FactoryResetTips</source>
        <translation>要將攝影機恢復為原廠設定嗎？目前的設定將會遺失。</translation>
    </message>
    <message>
        <source>IKnow</source>
        <translation>知道了</translation>
    </message>
    <message>
        <source>LowLight</source>
        <translation>低光增強</translation>
    </message>
    <message>
        <source>NetworkPerfLagTip</source>
        <translation>網路連線不佳，追蹤可能會延遲。</translation>
    </message>
    <message>
        <source>PalmGesture</source>
        <translation>手掌手勢</translation>
    </message>
    <message>
        <source>Stabilization</source>
        <translation>防手震</translation>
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
        <translation>跟隨速度</translation>
    </message>
    <message>
        <source>RollAxis</source>
        <translation>橫滾</translation>
    </message>
    <message>
        <source>ExitProtect</source>
        <translation>退出保護</translation>
    </message>
    <message>
        <source>AutoRotate</source>
        <translation>自動旋轉</translation>
    </message>
    <message>
        <source>CameraDirection</source>
        <translation>畫面方向</translation>
    </message>
    <message>
        <source>UnionRemote</source>
        <translation>配對遙控器</translation>
    </message>
    <message>
        <source>PresetPos</source>
        <translation>預設位置</translation>
    </message>
    <message>
        <source>PowerOnPos</source>
        <translation>開機位置</translation>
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
        <translation>清除</translation>
    </message>
    <message>
        <source>Meter</source>
        <translation>測光</translation>
    </message>
    <message>
        <source>FocusMode</source>
        <translation>對焦模式</translation>
    </message>
    <message>
        <source>WbFineTune</source>
        <translation>白平衡微調</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>平均</translation>
    </message>
    <message>
        <source>Central</source>
        <translation>中央</translation>
    </message>
    <message>
        <source>Spot</source>
        <translation>點測光</translation>
    </message>
    <message>
        <source>FaceFocus</source>
        <translation>人臉</translation>
    </message>
    <message>
        <source>CustomFocus</source>
        <translation>選取區域</translation>
    </message>
    <message>
        <source>CenterFocus</source>
        <translation>中心</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Battery Light</translation>
    </message>
    <message>
        <source>LedIndicatorColor</source>
        <translation>指示燈顏色</translation>
    </message>
    <message>
        <source>TurnOffLedTips</source>
        <translation>要關閉狀態指示燈嗎？</translation>
    </message>
    <message>
        <source>ElectricEnoughContent</source>
        <translation>USB 供電不足會降低燈光亮度</translation>
    </message>
    <message>
        <source>FillLight</source>
        <translation>補光燈</translation>
    </message>
    <message>
        <source>LightMode</source>
        <translation>燈光模式</translation>
    </message>
    <message>
        <source>AmbientLight</source>
        <translation>環境光</translation>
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
        <translation>調色盤</translation>
    </message>
    <message>
        <source>FavoriteColors</source>
        <translation>收藏顏色</translation>
    </message>
    <message>
        <source>Breathing</source>
        <translation>呼吸</translation>
    </message>
    <message>
        <source>PowerOnEffect</source>
        <translation>開機燈效</translation>
    </message>
    <message>
        <source>FillLightFavoriteExistTips</source>
        <translation>此顏色已收藏</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>藍</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>綠</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>紅</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>黃</translation>
    </message>
    <message>
        <source>PowerOnWhenUsbConnect</source>
        <translation>連接 USB 時開機</translation>
    </message>
    <message>
        <source>ResetName</source>
        <translation>重設名稱</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>儲存</translation>
    </message>
    <message>
        <source>SingleClickSetOfPower</source>
        <translation>單按電源鍵</translation>
    </message>
    <message>
        <source>TrackEverythingFrameSizeFailedTips</source>
        <translation>所選區域過小或過大，無法追蹤。</translation>
    </message>
    <message>
        <source>TrackEverythingGuideTips</source>
        <translation>框選要讓攝影機追蹤的目標。</translation>
    </message>
    <message>
        <source>TrackEverythingLostExitTips</source>
        <translation>目標遺失過久，已結束追蹤。</translation>
    </message>
    <message>
        <source>TrackEverythingSelectTargetFailedTips</source>
        <translation>無法選取該目標，請再試一次。</translation>
    </message>
    <message>
        <source>TrackEverythingTargetLostTips</source>
        <translation>目標遺失，正在搜尋…</translation>
    </message>
    <message>
        <source>YesGesture</source>
        <translation>V 手勢</translation>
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
        <translation>按住與原始畫面對比</translation>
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
        <translation>原始畫面</translation>
    </message>
    <message>
        <source>ColorGradingPalette</source>
        <translation>調色</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAll</source>
        <translation>全部還原</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAllConfirm</source>
        <translation>要將所有顏色還原為預設值嗎？</translation>
    </message>
    <message>
        <source>ColorGradingReset</source>
        <translation>重設</translation>
    </message>
    <message>
        <source>ColorGradingFilter</source>
        <translation>濾鏡</translation>
    </message>
    <message>
        <source>ColorGradingStrength</source>
        <translation>強度</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>HoldToCompare</source>
        <translation>按住對比</translation>
    </message>
    <message>
        <source>ColorPick</source>
        <translation>取色</translation>
    </message>
    <message>
        <source>FirmwareUpgradeBatteryLow</source>
        <translation>電量高於 50% 時才能更新裝置，請先充電。</translation>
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
        <translation>無 SD 卡</translation>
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
        <translation>不限</translation>
    </message>
    <message>
        <source>FPS</source>
        <translation>FPS</translation>
    </message>
    <message>
        <source>BuildInMic</source>
        <translation>內建麥克風</translation>
    </message>
    <message>
        <source>ExternalMic</source>
        <translation>外接麥克風</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>麥克風</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>增益</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>音量</translation>
    </message>
    <message>
        <source>AutoGain</source>
        <translation>自動增益</translation>
    </message>
    <message>
        <source>SdRecording</source>
        <translation>SD 卡錄影</translation>
    </message>
    <message>
        <source>FrameRate</source>
        <translation>影格率</translation>
    </message>
    <message>
        <source>MaxFileLength</source>
        <translation>單一檔案最長時間</translation>
    </message>
    <message>
        <source>StartRecording</source>
        <translation>開始錄影</translation>
    </message>
    <message>
        <source>SdRecordNotAvailable</source>
        <translation>目前的預覽格式無法進行 SD 卡錄影。</translation>
    </message>
    <message>
        <source>SdCard</source>
        <translation>SD 卡</translation>
    </message>
    <message>
        <source>FirmwareUpgrade</source>
        <translation>韌體更新</translation>
    </message>
    <message>
        <source>Upgrading</source>
        <translation>正在更新</translation>
    </message>
    <message>
        <source>UpgradeSuccess</source>
        <translation>更新成功</translation>
    </message>
    <message>
        <source>UpgradeFailed</source>
        <translation>更新失敗</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNoPackage</source>
        <translation>找不到此相機的韌體套件。請檢查網路連線後再試一次。</translation>
    </message>
    <message>
        <source>FirmwareUpgradeDisconnected</source>
        <translation>相機已中斷連線。請重新插入後再次開始升級。</translation>
    </message>
    <message>
        <source>FirmwareUpgradeFlasherFailed</source>
        <translation>相機未能接受韌體。請保持連線並再次開始升級。</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNotFirmware</source>
        <translation>此檔案不是這台相機的韌體，未寫入任何內容。請選擇此型號的韌體檔案（或重新下載），然後再次開始升級。</translation>
    </message>
    <message>
        <source>FirmwareUpgradeTimedOut</source>
        <translation>逾時：相機已停止回應。請拔下後重新插入，再次開始升級。</translation>
    </message>
    <message>
        <source>UpgradeTips</source>
        <translation>更新完成前，請保持攝影機連線。</translation>
    </message>
    <message>
        <source>OfflineUpgradeFile</source>
        <translation>從檔案更新</translation>
    </message>
    <message>
        <source>OfflineUpgradeFolder</source>
        <translation>從更新套件資料夾更新</translation>
    </message>
    <message>
        <source>ContinueUpgrade</source>
        <translation>仍要更新</translation>
    </message>
    <message>
        <source>FirmwareUnsupportedTips</source>
        <translation>此韌體適用於本程式不支援的型號（PID %1）。</translation>
    </message>
    <message>
        <source>FirmwareModelChangeTips</source>
        <translation>此韌體適用於其他型號（PID %1），與此攝影機不符。</translation>
    </message>
    <message>
        <source>FirmwareWeakEvidenceTips</source>
        <translation>檔案內容無法確認其適用對象。</translation>
    </message>
    <message>
        <source>ChooseNetwork</source>
        <translation>選擇網路</translation>
    </message>
    <message>
        <source>EnterPassword</source>
        <translation>輸入密碼：</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>連線</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>正在連線</translation>
    </message>
    <message>
        <source>Disconnecting</source>
        <translation>正在中斷連線</translation>
    </message>
    <message>
        <source>WirelessConnectFailed</source>
        <translation>攝影機無法加入網路</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重試</translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation>已加密</translation>
    </message>
    <message>
        <source>UseNetwork</source>
        <translation>使用網路</translation>
    </message>
    <message>
        <source>WirelessReconnectFailedTip</source>
        <translation>攝影機無法重新連線至網路。</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>帳號</translation>
    </message>
    <message>
        <source>AddFoundNetCamera</source>
        <translation>新增</translation>
    </message>
    <message>
        <source>AddPicture</source>
        <translation>新增圖片</translation>
    </message>
    <message>
        <source>AddPlatform</source>
        <translation>新增平台</translation>
    </message>
    <message>
        <source>AddWirelessDevice</source>
        <translation>新增 Wi-Fi 攝影機</translation>
    </message>
    <message>
        <source>AllMute</source>
        <translation>全部靜音</translation>
    </message>
    <message>
        <source>Already have an account? Sign in</source>
        <translation>已有帳號？登入</translation>
    </message>
    <message>
        <source>AreaClip</source>
        <translation>區域裁切</translation>
    </message>
    <message>
        <source>AreaClipConvexTip</source>
        <translation>請繪製凸多邊形區域：每個角的轉向必須一致。</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>音訊</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>BalancedFirst</source>
        <translation>均衡</translation>
    </message>
    <message>
        <source>Beauty</source>
        <translation>美顏</translation>
    </message>
    <message>
        <source>By continuing you accept the</source>
        <translation>繼續即表示您同意</translation>
    </message>
    <message>
        <source>CameraDisconnectedText</source>
        <translation>攝影機已中斷連線。請重新插入或重新連線以查看畫面。</translation>
    </message>
    <message>
        <source>CameraOccupiedText</source>
        <translation>攝影機正由其他應用程式使用中。</translation>
    </message>
    <message>
        <source>CameraUpgradingText</source>
        <translation>攝影機正在更新韌體，更新完成後將恢復畫面。</translation>
    </message>
    <message>
        <source>Change e-mail address</source>
        <translation>變更電子郵件地址</translation>
    </message>
    <message>
        <source>Change mobile number</source>
        <translation>變更手機號碼</translation>
    </message>
    <message>
        <source>Change password</source>
        <translation>變更密碼</translation>
    </message>
    <message>
        <source>Choose an avatar</source>
        <translation>選擇頭像</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>繼續</translation>
    </message>
    <message>
        <source>Continue with Apple</source>
        <translation>使用 Apple 繼續</translation>
    </message>
    <message>
        <source>Continue with Google</source>
        <translation>使用 Google 繼續</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>複製</translation>
    </message>
    <message>
        <source>Create account</source>
        <translation>建立帳號</translation>
    </message>
    <message>
        <source>Create an account</source>
        <translation>建立帳號</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>自訂</translation>
    </message>
    <message>
        <source>CustomThemePlaceholder</source>
        <translation>一句話主題</translation>
    </message>
    <message>
        <source>CustomizedText</source>
        <translation>已自訂</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>DeviceModel</source>
        <translation>型號</translation>
    </message>
    <message>
        <source>DeviceZoomNear</source>
        <translation>近景</translation>
    </message>
    <message>
        <source>DeviceZoomUnavailable</source>
        <translation>目前解析度下無法使用裝置變焦</translation>
    </message>
    <message>
        <source>DeviceZoomWide</source>
        <translation>廣角</translation>
    </message>
    <message>
        <source>E-mail address</source>
        <translation>電子郵件地址</translation>
    </message>
    <message>
        <source>E-mail address: </source>
        <translation>電子郵件地址：</translation>
    </message>
    <message>
        <source>E-mail code</source>
        <translation>電子郵件驗證碼</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>編輯</translation>
    </message>
    <message>
        <source>Enter a valid e-mail address.</source>
        <translation>請輸入有效的電子郵件地址。</translation>
    </message>
    <message>
        <source>Enter a valid mobile number.</source>
        <translation>請輸入有效的手機號碼。</translation>
    </message>
    <message>
        <source>Enter the same password twice, at most 40 characters.</source>
        <translation>請輸入兩次相同的密碼，最多 40 個字元。</translation>
    </message>
    <message>
        <source>Enter your password.</source>
        <translation>請輸入密碼。</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>匯出</translation>
    </message>
    <message>
        <source>ExtraDescription</source>
        <translation>其他補充（選填）</translation>
    </message>
    <message>
        <source>Face</source>
        <translation>人臉</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>女</translation>
    </message>
    <message>
        <source>FirewallWarningText</source>
        <translation>防火牆封鎖了與 Wi-Fi 攝影機的連線。請在防火牆設定中允許 VANTREL STUDIO。</translation>
    </message>
    <message>
        <source>FirewallWarningTitle</source>
        <translation>網路存取遭封鎖</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>忘記密碼？</translation>
    </message>
    <message>
        <source>FoundNetCameraAddFailed</source>
        <translation>無法連線至：</translation>
    </message>
    <message>
        <source>FoundNetCameras</source>
        <translation>此網路上的攝影機</translation>
    </message>
    <message>
        <source>Generate</source>
        <translation>產生</translation>
    </message>
    <message>
        <source>GeneratingScript</source>
        <translation>正在產生腳本…</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>輸入</translation>
    </message>
    <message>
        <source>Inspiration</source>
        <translation>靈感</translation>
    </message>
    <message>
        <source>KeyAiFollow</source>
        <translation>開啟/關閉 AI 追蹤</translation>
    </message>
    <message>
        <source>KeyCenter</source>
        <translation>回正</translation>
    </message>
    <message>
        <source>KeyDown</source>
        <translation>向下轉動</translation>
    </message>
    <message>
        <source>KeyLarge</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>KeyLeft</source>
        <translation>向左轉動</translation>
    </message>
    <message>
        <source>KeyPresetPos</source>
        <translation>前往預設位置</translation>
    </message>
    <message>
        <source>KeyReduce</source>
        <translation>縮小</translation>
    </message>
    <message>
        <source>KeyRight</source>
        <translation>向右轉動</translation>
    </message>
    <message>
        <source>KeySwitchDevice</source>
        <translation>切換攝影機</translation>
    </message>
    <message>
        <source>KeyUp</source>
        <translation>向上轉動</translation>
    </message>
    <message>
        <source>LandscapeModeText</source>
        <translation>初始畫面比例為 16:9，可在全域設定中變更。</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>直播</translation>
    </message>
    <message>
        <source>LiveErrorText</source>
        <translation>直播失敗。請檢查網路或直播設定。</translation>
    </message>
    <message>
        <source>LiveMode</source>
        <translation>直播模式</translation>
    </message>
    <message>
        <source>LiveText</source>
        <translation>直播</translation>
    </message>
    <message>
        <source>LowLatencyFirst</source>
        <translation>低延遲</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>男</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>手動</translation>
    </message>
    <message>
        <source>Me</source>
        <translation>我</translation>
    </message>
    <message>
        <source>Min1</source>
        <translation>1分鐘</translation>
    </message>
    <message>
        <source>Min10s</source>
        <translation>10秒</translation>
    </message>
    <message>
        <source>Mobile number</source>
        <translation>手機號碼</translation>
    </message>
    <message>
        <source>Mobile number: </source>
        <translation>手機號碼：</translation>
    </message>
    <message>
        <source>MonitorUnavailable</source>
        <translation>無法在此喇叭上播放監聽音訊。</translation>
    </message>
    <message>
        <source>Monitoring</source>
        <translation>監聽</translation>
    </message>
    <message>
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message>
        <source>BringForward</source>
        <translation>上移一層</translation>
    </message>
    <message>
        <source>SendBackward</source>
        <translation>下移一層</translation>
    </message>
    <message>
        <source>BringToFront</source>
        <translation>移至最上層</translation>
    </message>
    <message>
        <source>SendToBack</source>
        <translation>移至最下層</translation>
    </message>
    <message>
        <source>MultiView</source>
        <translation>多畫面</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>靜音</translation>
    </message>
    <message>
        <source>MuteMode</source>
        <translation>關閉收音</translation>
    </message>
    <message>
        <source>NetDeviceConflictTips</source>
        <translation>%2 上的另一台裝置以攝影機「%1」的身分回應，但該攝影機已在 %3 連線。未連線此裝置。</translation>
    </message>
    <message>
        <source>NetDeviceConflictUntrustedTips</source>
        <translation>%2 上的另一台裝置以攝影機「%1」的身分回應，該攝影機已在 %3 連線。未連線此裝置。若要只允許您自己的攝影機以「%1」的身分連線，請將該攝影機移除後重新加入。</translation>
    </message>
    <message>
        <source>NetDeviceImpostorTips</source>
        <translation>%2（%3）上的裝置以已儲存的攝影機「%1」的身分回應，但它不是該攝影機。未連線此裝置。</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>永不</translation>
    </message>
    <message>
        <source>New e-mail address</source>
        <translation>新電子郵件地址</translation>
    </message>
    <message>
        <source>New mobile number</source>
        <translation>新手機號碼</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>新密碼</translation>
    </message>
    <message>
        <source>New password again</source>
        <translation>再次輸入新密碼</translation>
    </message>
    <message>
        <source>Nickname</source>
        <translation>暱稱</translation>
    </message>
    <message>
        <source>NoFoundNetCameraTips</source>
        <translation>此網路上尚未發現未新增的攝影機。</translation>
    </message>
    <message>
        <source>NoRemind</source>
        <translation>不再提醒</translation>
    </message>
    <message>
        <source>NoWirelessCandidateTips</source>
        <translation>請透過 USB 連接 Wi-Fi 攝影機，它會顯示在此處以便設定網路。</translation>
    </message>
    <message>
        <source>NoiseReductionMode</source>
        <translation>降噪</translation>
    </message>
    <message>
        <source>None</source>
        <translation>無</translation>
    </message>
    <message>
        <source>Not specified</source>
        <translation>未指定</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>關</translation>
    </message>
    <message>
        <source>Origin</source>
        <translation>原音</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>輸出</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密碼</translation>
    </message>
    <message>
        <source>Password (at most 40 characters)</source>
        <translation>密碼（最多 40 個字元）</translation>
    </message>
    <message>
        <source>Password again</source>
        <translation>再次輸入密碼</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>手機號碼</translation>
    </message>
    <message>
        <source>PickupMode</source>
        <translation>開啟收音</translation>
    </message>
    <message>
        <source>PickupWithVideoMode</source>
        <translation>跟隨影像</translation>
    </message>
    <message>
        <source>PortraitTracking</source>
        <translation>人物追蹤</translation>
    </message>
    <message>
        <source>PresetPosAdd</source>
        <translation>新增</translation>
    </message>
    <message>
        <source>PresetPosCount</source>
        <translation>預設位置 %1/%2</translation>
    </message>
    <message>
        <source>PresetPosDeleteTips</source>
        <translation>要刪除預設位置 %1 嗎？</translation>
    </message>
    <message>
        <source>PresetPosEmptyTips</source>
        <translation>尚無預設位置：調整好攝影機方向後即可新增。</translation>
    </message>
    <message>
        <source>PreviewOpenFailedText</source>
        <translation>無法開啟攝影機畫面。</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>隱私</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>隱私權政策</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>個人資料</translation>
    </message>
    <message>
        <source>PurchaseChannel</source>
        <translation>購買通路</translation>
    </message>
    <message>
        <source>RecordButtonText</source>
        <translation>錄影</translation>
    </message>
    <message>
        <source>RecordFpsLimit</source>
        <translation>錄影最高支援 4K30FPS</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>重新整理</translation>
    </message>
    <message>
        <source>Refreshing</source>
        <translation>正在重新整理…</translation>
    </message>
    <message>
        <source>Regenerate</source>
        <translation>重新產生</translation>
    </message>
    <message>
        <source>Resend (%1 s)</source>
        <translation>重新傳送（%1 s）</translation>
    </message>
    <message>
        <source>Reset password</source>
        <translation>重設密碼</translation>
    </message>
    <message>
        <source>RestartPC</source>
        <translation>重新啟動</translation>
    </message>
    <message>
        <source>RestartPCContext</source>
        <translation>重新啟動應用程式後即可使用虛擬攝影機。</translation>
    </message>
    <message>
        <source>RtmpName</source>
        <translation>名稱</translation>
    </message>
    <message>
        <source>RtmpUrl</source>
        <translation>伺服器 URL</translation>
    </message>
    <message>
        <source>SMS code</source>
        <translation>簡訊驗證碼</translation>
    </message>
    <message>
        <source>Screenshot</source>
        <translation>截圖</translation>
    </message>
    <message>
        <source>SearchNetCameras</source>
        <translation>重新搜尋</translation>
    </message>
    <message>
        <source>Send code</source>
        <translation>傳送驗證碼</translation>
    </message>
    <message>
        <source>SerialNumber</source>
        <translation>序號</translation>
    </message>
    <message>
        <source>ShowWifiSignalInfo</source>
        <translation>顯示 Wi-Fi 訊號資訊</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>登入</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>登出</translation>
    </message>
    <message>
        <source>Sign out of this account on this computer?</source>
        <translation>要在這台電腦上登出此帳號嗎？</translation>
    </message>
    <message>
        <source>Signed in with Apple</source>
        <translation>已使用 Apple 登入</translation>
    </message>
    <message>
        <source>Signed in with Google</source>
        <translation>已使用 Google 登入</translation>
    </message>
    <message>
        <source>SingleView</source>
        <translation>單畫面</translation>
    </message>
    <message>
        <source>StabilityFirst</source>
        <translation>穩定</translation>
    </message>
    <message>
        <source>StartSdRecording</source>
        <translation>開始錄影（SD 卡）</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>StopRecord</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>StopVirCameraText</source>
        <translation>確定要停止將此攝影機作為虛擬攝影機嗎？</translation>
    </message>
    <message>
        <source>StreamKey</source>
        <translation>串流金鑰</translation>
    </message>
    <message>
        <source>Terms of Service</source>
        <translation>服務條款</translation>
    </message>
    <message>
        <source>The code has at least 4 characters.</source>
        <translation>驗證碼至少為 4 個字元。</translation>
    </message>
    <message>
        <source>Tracking</source>
        <translation>追蹤</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>取消靜音</translation>
    </message>
    <message>
        <source>UpgradeMode</source>
        <translation>更新模式</translation>
    </message>
    <message>
        <source>UpgradeModeTips</source>
        <translation>此攝影機處於更新模式：正在等待新韌體，更新完成前無法使用其他功能。</translation>
    </message>
    <message>
        <source>Verification code</source>
        <translation>驗證碼</translation>
    </message>
    <message>
        <source>VirtualCamera</source>
        <translation>虛擬攝影機</translation>
    </message>
    <message>
        <source>VirtualCameraGuide</source>
        <translation>請允許 %1（%2）的攝影機延伸功能。</translation>
    </message>
    <message>
        <source>WaitToAuthorize</source>
        <translation>正在等待 %1 授權...</translation>
    </message>
    <message>
        <source>and the</source>
        <translation>和</translation>
    </message>
    <message>
        <source>RemoteControlConnected</source>
        <translation>遙控器已連線。</translation>
    </message>
    <message>
        <source>RemoteControlNotConnectedTip</source>
        <translation>未連線遙控器。請將遙控器的 USB 接收器插入這台電腦。</translation>
    </message>
    <message>
        <source>PerfLevelGood</source>
        <translation>良好</translation>
    </message>
    <message>
        <source>PerfLevelMid</source>
        <translation>普通</translation>
    </message>
    <message>
        <source>PerfLevelBad</source>
        <translation>較差</translation>
    </message>
    <message>
        <source>PreviewConnectingText</source>
        <translation>正在連線…</translation>
    </message>
    <message>
        <source>PreviewUpgradeModeText</source>
        <translation>此攝影機處於升級模式，安裝韌體前沒有畫面。請開啟「裝置」進行升級。</translation>
    </message>
    <message>
        <source>WirelessKeyRefusedTips</source>
        <translation>網路「%1」拒絕了此密碼。請檢查密碼（字元與大小寫與路由器相同）後重試；或取消並透過 USB 使用攝影機。</translation>
    </message>
    <message>
        <source>WirelessNeverJoinedTips</source>
        <translation>攝影機已接受密碼，但未能及時加入「%1」。請將攝影機移近路由器並確認網路已開啟後重試；或取消並透過 USB 使用攝影機。</translation>
    </message>
    <message>
        <source>LiveReconnectingText</source>
        <translation>連線已中斷，正在重新連線（第 %1 次，共 %2 次）…</translation>
    </message>
    <message>
        <source>LiveReconnectFailedText</source>
        <translation>直播已停止：無法重新連線。請檢查網路和伺服器，然後重新開始直播。</translation>
    </message>
    <message>
        <source>PreviewNoVideoText</source>
        <translation>%1 已連接，但沒有視訊。請重新插拔；如果仍然沒有畫面，請檢查是否有其他程式正在使用它。</translation>
    </message>
</context>
</TS>
