<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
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
        <translation>翻转</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>镜像</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>录制</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Min60</source>
        <translation>60分钟</translation>
    </message>
    <message>
        <source>Min30</source>
        <translation>30分钟</translation>
    </message>
    <message>
        <source>Min15</source>
        <translation>15分钟</translation>
    </message>
    <message>
        <source>Hour2</source>
        <translation>2小时</translation>
    </message>
    <message>
        <source>LandscapeTips</source>
        <translation>开播前切换为横屏？</translation>
    </message>
    <message>
        <source>TooltipMiniLayout</source>
        <translation>紧凑布局</translation>
    </message>
    <message>
        <source>TooltipOpenPreviewWindow</source>
        <translation>打开独立预览窗口</translation>
    </message>
    <message>
        <source>TooltipExitPreviewWindow</source>
        <translation>关闭独立预览窗口</translation>
    </message>
    <message>
        <source>TooltipGlobalSettings</source>
        <translation>全局设置</translation>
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
        <translation>设备名称</translation>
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
        <translation>升级</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>RemoteControl</source>
        <translation>遥控器</translation>
    </message>
    <message>
        <source>NoDeviceTips</source>
        <translation>暂无摄像头。请通过 USB 连接摄像头，或添加 Wi-Fi 摄像头。</translation>
    </message>
    <message>
        <source>SwitchConnection</source>
        <translation>切换 USB / Wi-Fi 连接</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>重新连接</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>断开连接</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>移除</translation>
    </message>
    <message>
        <source>CopySuccess</source>
        <translation>已复制</translation>
    </message>
    <message>
        <source>ConnectionStatus</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>离线</translation>
    </message>
    <message>
        <source>WirelessConnected</source>
        <translation>已通过 Wi-Fi 连接</translation>
    </message>
    <message>
        <source>UsbConnected</source>
        <translation>USB 已连接</translation>
    </message>
    <message>
        <source>UsbConnectedTips</source>
        <translation>摄像头现已同时通过 USB 连接。是否使用 USB 连接？</translation>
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
        <translation>请用 USB 线连接摄像头，然后再次切换。</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>ConnectWirelessDevice</source>
        <translation>连接无线摄像头</translation>
    </message>
    <message>
        <source>ConnectWirelessDeviceTips</source>
        <translation>此摄像头支持 Wi-Fi。设置 Wi-Fi 连接后即可无线使用。</translation>
    </message>
    <message>
        <source>ResetFailed</source>
        <translation>重置失败</translation>
    </message>
    <message>
        <source>ResetSuccess</source>
        <translation>已恢复出厂设置</translation>
    </message>
    <message>
        <source>ResetRestartTips</source>
        <translation>摄像头即将重启。</translation>
    </message>
    <message>
        <source>KeyMapping</source>
        <translation>按键映射</translation>
    </message>
    <message>
        <source>KeyMappingTips</source>
        <translation>按下遥控器上的按键，查看其功能。</translation>
    </message>
    <message>
        <source>RemoteControlSetting</source>
        <translation>遥控器设置</translation>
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
        <translation>高级</translation>
    </message>
    <message>
        <source>Assistance</source>
        <translation>Assistance</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>状态</translation>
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
        <translation>自动</translation>
    </message>
    <message>
        <source>AntiFlicker</source>
        <translation>抗闪烁</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>变焦</translation>
    </message>
    <message>
        <source>HdmiOutput</source>
        <translation>HDMI 输出</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>已连接</translation>
    </message>
    <message>
        <source>NotConnected</source>
        <translation>未连接</translation>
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
        <translation>曝光锁定</translation>
    </message>
    <message>
        <source>WhiteBalanceLock</source>
        <translation>白平衡锁定</translation>
    </message>
    <message>
        <source>FocusLock</source>
        <translation>对焦锁定</translation>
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
        <translation>画面比例</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>录制</translation>
    </message>
    <message>
        <source>LiveStreaming</source>
        <translation>直播</translation>
    </message>
    <message>
        <source>Hotkey</source>
        <translation>快捷键</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>反馈</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>横屏 16:9</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>竖屏 9:16</translation>
    </message>
    <message>
        <source>SegmentDuration</source>
        <translation>分段时长</translation>
    </message>
    <message>
        <source>RecordQuality</source>
        <translation>录制画质</translation>
    </message>
    <message>
        <source>ChangeFolder</source>
        <translation>更改文件夹</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>分辨率</translation>
    </message>
    <message>
        <source>Bitrate</source>
        <translation>码率</translation>
    </message>
    <message>
        <source>Loading</source>
        <translation>正在加载…</translation>
    </message>
    <message>
        <source>EnableHotkeys</source>
        <translation>键盘快捷键</translation>
    </message>
    <message>
        <source>EnableGlobalHotkeys</source>
        <translation>在其他应用中使用快捷键</translation>
    </message>
    <message>
        <source>DownloadLog</source>
        <translation>下载日志</translation>
    </message>
    <message>
        <source>OpenLogFolder</source>
        <translation>打开日志文件夹</translation>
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
        <translation>下载配套应用</translation>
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
        <translation>120分钟</translation>
    </message>
    <message>
        <source>Lossless</source>
        <translation>无损</translation>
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
        <translation>稍后</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>安装</translation>
    </message>
    <message>
        <source>FeedbackDescription</source>
        <translation>描述问题</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>邮箱</translation>
    </message>
    <message>
        <source>SendDeviceDetails</source>
        <translation>发送设备详情</translation>
    </message>
    <message>
        <source>SendLogs</source>
        <translation>发送日志</translation>
    </message>
    <message>
        <source>SendCrashLogs</source>
        <translation>发送崩溃报告</translation>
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
        <translation>反馈发送失败</translation>
    </message>
    <message>
        <source>PleaseCheckNetwork</source>
        <translation>无网络</translation>
    </message>
    <message>
        <source>AudioMode</source>
        <translation>音频模式</translation>
    </message>
    <message>
        <source>AutoPowerOff</source>
        <translation>自动关机</translation>
    </message>
    <message>
        <source>AutoPrivacy</source>
        <translation>自动隐私</translation>
    </message>
    <message>
        <source>DeviceMode</source>
        <translation>设备模式</translation>
    </message>
    <message>
        <source>EffectsRestore</source>
        <translation>恢复效果</translation>
    </message>
    <message>
        <source>FactoryReset</source>
        <translation>恢复出厂设置</translation>
    </message>
    <message>
        <source>FactoryResetTips</source>
        <translation>将摄像头恢复为出厂设置？当前设置将丢失。</translation>
    </message>
    <message>
        <source>IKnow</source>
        <translation>知道了</translation>
    </message>
    <message>
        <source>LowLight</source>
        <translation>暗光增强</translation>
    </message>
    <message>
        <source>NetworkPerfLagTip</source>
        <translation>网络连接较弱，跟踪可能会延迟。</translation>
    </message>
    <message>
        <source>PalmGesture</source>
        <translation>手掌手势</translation>
    </message>
    <message>
        <source>Stabilization</source>
        <translation>防抖</translation>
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
        <translation>跟随速度</translation>
    </message>
    <message>
        <source>RollAxis</source>
        <translation>横滚</translation>
    </message>
    <message>
        <source>ExitProtect</source>
        <translation>退出保护</translation>
    </message>
    <message>
        <source>AutoRotate</source>
        <translation>自动旋转</translation>
    </message>
    <message>
        <source>CameraDirection</source>
        <translation>画面方向</translation>
    </message>
    <message>
        <source>UnionRemote</source>
        <translation>配对遥控器</translation>
    </message>
    <message>
        <source>PresetPos</source>
        <translation>预置位</translation>
    </message>
    <message>
        <source>PowerOnPos</source>
        <translation>开机位置</translation>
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
        <translation>测光</translation>
    </message>
    <message>
        <source>FocusMode</source>
        <translation>对焦模式</translation>
    </message>
    <message>
        <source>WbFineTune</source>
        <translation>白平衡微调</translation>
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
        <translation>点测光</translation>
    </message>
    <message>
        <source>FaceFocus</source>
        <translation>人脸</translation>
    </message>
    <message>
        <source>CustomFocus</source>
        <translation>选定区域</translation>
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
        <translation>指示灯颜色</translation>
    </message>
    <message>
        <source>TurnOffLedTips</source>
        <translation>关闭状态指示灯？</translation>
    </message>
    <message>
        <source>ElectricEnoughContent</source>
        <translation>USB 供电不足会降低灯光亮度</translation>
    </message>
    <message>
        <source>FillLight</source>
        <translation>补光灯</translation>
    </message>
    <message>
        <source>LightMode</source>
        <translation>灯光模式</translation>
    </message>
    <message>
        <source>AmbientLight</source>
        <translation>环境光</translation>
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
        <translation>调色板</translation>
    </message>
    <message>
        <source>FavoriteColors</source>
        <translation>收藏颜色</translation>
    </message>
    <message>
        <source>Breathing</source>
        <translation>呼吸</translation>
    </message>
    <message>
        <source>PowerOnEffect</source>
        <translation>开机灯效</translation>
    </message>
    <message>
        <source>FillLightFavoriteExistTips</source>
        <translation>此颜色已收藏</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>蓝</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>绿</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>红</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>黄</translation>
    </message>
    <message>
        <source>PowerOnWhenUsbConnect</source>
        <translation>连接 USB 时开机</translation>
    </message>
    <message>
        <source>ResetName</source>
        <translation>重置名称</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>SingleClickSetOfPower</source>
        <translation>单击电源键</translation>
    </message>
    <message>
        <source>TrackEverythingFrameSizeFailedTips</source>
        <translation>所选区域过小或过大，无法跟踪。</translation>
    </message>
    <message>
        <source>TrackEverythingGuideTips</source>
        <translation>框选要让摄像头跟踪的目标。</translation>
    </message>
    <message>
        <source>TrackEverythingLostExitTips</source>
        <translation>目标丢失时间过长，已结束跟踪。</translation>
    </message>
    <message>
        <source>TrackEverythingSelectTargetFailedTips</source>
        <translation>无法选中该目标，请重试。</translation>
    </message>
    <message>
        <source>TrackEverythingTargetLostTips</source>
        <translation>目标丢失，正在搜索…</translation>
    </message>
    <message>
        <source>YesGesture</source>
        <translation>V 手势</translation>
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
        <translation>按住与原画面对比</translation>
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
        <translation>原画面</translation>
    </message>
    <message>
        <source>ColorGradingPalette</source>
        <translation>调色</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAll</source>
        <translation>全部恢复</translation>
    </message>
    <message>
        <source>ColorGradingRestoreAllConfirm</source>
        <translation>将所有颜色恢复为默认值？</translation>
    </message>
    <message>
        <source>ColorGradingReset</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>ColorGradingFilter</source>
        <translation>滤镜</translation>
    </message>
    <message>
        <source>ColorGradingStrength</source>
        <translation>强度</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>HoldToCompare</source>
        <translation>按住对比</translation>
    </message>
    <message>
        <source>ColorPick</source>
        <translation>取色</translation>
    </message>
    <message>
        <source>FirmwareUpgradeBatteryLow</source>
        <translation>电量高于 50% 时才能升级设备，请先充电。</translation>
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
        <translation>无 SD 卡</translation>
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
        <translation>内置麦克风</translation>
    </message>
    <message>
        <source>ExternalMic</source>
        <translation>外接麦克风</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>麦克风</translation>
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
        <translation>自动增益</translation>
    </message>
    <message>
        <source>SdRecording</source>
        <translation>SD 卡录制</translation>
    </message>
    <message>
        <source>FrameRate</source>
        <translation>帧率</translation>
    </message>
    <message>
        <source>MaxFileLength</source>
        <translation>单个文件最大时长</translation>
    </message>
    <message>
        <source>StartRecording</source>
        <translation>开始录制</translation>
    </message>
    <message>
        <source>SdRecordNotAvailable</source>
        <translation>当前预览格式下无法进行 SD 卡录制。</translation>
    </message>
    <message>
        <source>SdCard</source>
        <translation>SD 卡</translation>
    </message>
    <message>
        <source>FirmwareUpgrade</source>
        <translation>固件升级</translation>
    </message>
    <message>
        <source>Upgrading</source>
        <translation>正在升级</translation>
    </message>
    <message>
        <source>UpgradeSuccess</source>
        <translation>升级成功</translation>
    </message>
    <message>
        <source>UpgradeFailed</source>
        <translation>升级失败</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNoPackage</source>
        <translation>未找到该相机的固件包。请检查网络连接后重试。</translation>
    </message>
    <message>
        <source>FirmwareUpgradeDisconnected</source>
        <translation>相机已断开连接。请重新插入后再次开始升级。</translation>
    </message>
    <message>
        <source>FirmwareUpgradeFlasherFailed</source>
        <translation>相机未能接受固件。请保持连接并再次开始升级。</translation>
    </message>
    <message>
        <source>FirmwareUpgradeNotFirmware</source>
        <translation>此文件不是这台相机的固件，未写入任何内容。请选择此型号的固件文件（或重新下载），然后再次开始升级。</translation>
    </message>
    <message>
        <source>FirmwareUpgradeTimedOut</source>
        <translation>超时：相机已停止响应。请拔下后重新插入，再次开始升级。</translation>
    </message>
    <message>
        <source>UpgradeTips</source>
        <translation>升级完成前，请保持摄像头连接。</translation>
    </message>
    <message>
        <source>OfflineUpgradeFile</source>
        <translation>从文件升级</translation>
    </message>
    <message>
        <source>OfflineUpgradeFolder</source>
        <translation>从升级包文件夹升级</translation>
    </message>
    <message>
        <source>ContinueUpgrade</source>
        <translation>仍要升级</translation>
    </message>
    <message>
        <source>FirmwareUnsupportedTips</source>
        <translation>此固件适用于本程序不支持的型号（PID %1）。</translation>
    </message>
    <message>
        <source>FirmwareModelChangeTips</source>
        <translation>此固件适用于其他型号（PID %1），与此摄像头不符。</translation>
    </message>
    <message>
        <source>FirmwareWeakEvidenceTips</source>
        <translation>文件内容无法确认其适用对象。</translation>
    </message>
    <message>
        <source>ChooseNetwork</source>
        <translation>选择网络</translation>
    </message>
    <message>
        <source>EnterPassword</source>
        <translation>输入密码：</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>正在连接</translation>
    </message>
    <message>
        <source>Disconnecting</source>
        <translation>正在断开</translation>
    </message>
    <message>
        <source>WirelessConnectFailed</source>
        <translation>摄像头无法加入网络</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Encrypted</source>
        <translation>已加密</translation>
    </message>
    <message>
        <source>UseNetwork</source>
        <translation>使用网络</translation>
    </message>
    <message>
        <source>WirelessReconnectFailedTip</source>
        <translation>摄像头无法重新连接到网络。</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>账号</translation>
    </message>
    <message>
        <source>AddFoundNetCamera</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>AddPicture</source>
        <translation>添加图片</translation>
    </message>
    <message>
        <source>AddPlatform</source>
        <translation>添加平台</translation>
    </message>
    <message>
        <source>AddWirelessDevice</source>
        <translation>添加 Wi-Fi 摄像头</translation>
    </message>
    <message>
        <source>AllMute</source>
        <translation>全部静音</translation>
    </message>
    <message>
        <source>Already have an account? Sign in</source>
        <translation>已有账号？登录</translation>
    </message>
    <message>
        <source>AreaClip</source>
        <translation>区域裁剪</translation>
    </message>
    <message>
        <source>AreaClipConvexTip</source>
        <translation>请绘制凸多边形区域：每个角的转向必须一致。</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>音频</translation>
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
        <translation>美颜</translation>
    </message>
    <message>
        <source>By continuing you accept the</source>
        <translation>继续即表示您同意</translation>
    </message>
    <message>
        <source>CameraDisconnectedText</source>
        <translation>摄像头已断开。请重新插入或重新连接以查看画面。</translation>
    </message>
    <message>
        <source>CameraOccupiedText</source>
        <translation>摄像头正被其他应用使用。</translation>
    </message>
    <message>
        <source>CameraUpgradingText</source>
        <translation>摄像头正在升级固件，升级完成后将恢复画面。</translation>
    </message>
    <message>
        <source>Change e-mail address</source>
        <translation>更改邮箱地址</translation>
    </message>
    <message>
        <source>Change mobile number</source>
        <translation>更改手机号</translation>
    </message>
    <message>
        <source>Change password</source>
        <translation>修改密码</translation>
    </message>
    <message>
        <source>Choose an avatar</source>
        <translation>选择头像</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>继续</translation>
    </message>
    <message>
        <source>Continue with Apple</source>
        <translation>通过 Apple 继续</translation>
    </message>
    <message>
        <source>Continue with Google</source>
        <translation>通过 Google 继续</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Create account</source>
        <translation>创建账号</translation>
    </message>
    <message>
        <source>Create an account</source>
        <translation>创建账号</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>自定义</translation>
    </message>
    <message>
        <source>CustomThemePlaceholder</source>
        <translation>一句话主题</translation>
    </message>
    <message>
        <source>CustomizedText</source>
        <translation>已自定义</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>DeviceModel</source>
        <translation>型号</translation>
    </message>
    <message>
        <source>DeviceZoomNear</source>
        <translation>近景</translation>
    </message>
    <message>
        <source>DeviceZoomUnavailable</source>
        <translation>当前分辨率下无法使用设备变焦</translation>
    </message>
    <message>
        <source>DeviceZoomWide</source>
        <translation>广角</translation>
    </message>
    <message>
        <source>E-mail address</source>
        <translation>邮箱地址</translation>
    </message>
    <message>
        <source>E-mail address: </source>
        <translation>邮箱地址：</translation>
    </message>
    <message>
        <source>E-mail code</source>
        <translation>邮箱验证码</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Enter a valid e-mail address.</source>
        <translation>请输入有效的邮箱地址。</translation>
    </message>
    <message>
        <source>Enter a valid mobile number.</source>
        <translation>请输入有效的手机号。</translation>
    </message>
    <message>
        <source>Enter the same password twice, at most 40 characters.</source>
        <translation>请两次输入相同的密码，最多 40 个字符。</translation>
    </message>
    <message>
        <source>Enter your password.</source>
        <translation>请输入密码。</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>ExtraDescription</source>
        <translation>其他补充（选填）</translation>
    </message>
    <message>
        <source>Face</source>
        <translation>人脸</translation>
    </message>
    <message>
        <source>Female</source>
        <translation>女</translation>
    </message>
    <message>
        <source>FirewallWarningText</source>
        <translation>防火墙阻止了与 Wi-Fi 摄像头的连接。请在防火墙设置中允许 VANTREL STUDIO。</translation>
    </message>
    <message>
        <source>FirewallWarningTitle</source>
        <translation>网络访问被阻止</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>忘记密码？</translation>
    </message>
    <message>
        <source>FoundNetCameraAddFailed</source>
        <translation>无法连接到：</translation>
    </message>
    <message>
        <source>FoundNetCameras</source>
        <translation>此网络上的摄像头</translation>
    </message>
    <message>
        <source>Generate</source>
        <translation>生成</translation>
    </message>
    <message>
        <source>GeneratingScript</source>
        <translation>正在生成脚本…</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>输入</translation>
    </message>
    <message>
        <source>Inspiration</source>
        <translation>灵感</translation>
    </message>
    <message>
        <source>KeyAiFollow</source>
        <translation>开启/关闭 AI 跟踪</translation>
    </message>
    <message>
        <source>KeyCenter</source>
        <translation>回中</translation>
    </message>
    <message>
        <source>KeyDown</source>
        <translation>向下转动</translation>
    </message>
    <message>
        <source>KeyLarge</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>KeyLeft</source>
        <translation>向左转动</translation>
    </message>
    <message>
        <source>KeyPresetPos</source>
        <translation>转到预置位</translation>
    </message>
    <message>
        <source>KeyReduce</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>KeyRight</source>
        <translation>向右转动</translation>
    </message>
    <message>
        <source>KeySwitchDevice</source>
        <translation>切换摄像头</translation>
    </message>
    <message>
        <source>KeyUp</source>
        <translation>向上转动</translation>
    </message>
    <message>
        <source>LandscapeModeText</source>
        <translation>初始画面比例为 16:9，可在全局设置中更改。</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>直播</translation>
    </message>
    <message>
        <source>LiveErrorText</source>
        <translation>直播失败。请检查网络或直播设置。</translation>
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
        <translation>低延迟</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>男</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>手动</translation>
    </message>
    <message>
        <source>Me</source>
        <translation>我的</translation>
    </message>
    <message>
        <source>Min1</source>
        <translation>1分钟</translation>
    </message>
    <message>
        <source>Min10s</source>
        <translation>10秒</translation>
    </message>
    <message>
        <source>Mobile number</source>
        <translation>手机号</translation>
    </message>
    <message>
        <source>Mobile number: </source>
        <translation>手机号：</translation>
    </message>
    <message>
        <source>MonitorUnavailable</source>
        <translation>无法在此扬声器上播放监听音频。</translation>
    </message>
    <message>
        <source>Monitoring</source>
        <translation>监听</translation>
    </message>
    <message>
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message>
        <source>BringForward</source>
        <translation>上移一层</translation>
    </message>
    <message>
        <source>SendBackward</source>
        <translation>下移一层</translation>
    </message>
    <message>
        <source>BringToFront</source>
        <translation>置于顶层</translation>
    </message>
    <message>
        <source>SendToBack</source>
        <translation>置于底层</translation>
    </message>
    <message>
        <source>MultiView</source>
        <translation>多画面</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>静音</translation>
    </message>
    <message>
        <source>MuteMode</source>
        <translation>关闭拾音</translation>
    </message>
    <message>
        <source>NetDeviceConflictTips</source>
        <translation>%2 上的另一台设备以摄像头“%1”的身份作出应答，而该摄像头已在 %3 连接。未连接此设备。</translation>
    </message>
    <message>
        <source>NetDeviceConflictUntrustedTips</source>
        <translation>%2 上的另一台设备以摄像头“%1”的身份作出应答，该摄像头已在 %3 连接。未连接此设备。若要只允许您自己的摄像头以“%1”的身份连接，请将该摄像头移除后重新添加。</translation>
    </message>
    <message>
        <source>NetDeviceImpostorTips</source>
        <translation>%2（%3）上的设备以已保存的摄像头“%1”的身份作出应答，但它不是该摄像头。未连接此设备。</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>从不</translation>
    </message>
    <message>
        <source>New e-mail address</source>
        <translation>新邮箱地址</translation>
    </message>
    <message>
        <source>New mobile number</source>
        <translation>新手机号</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>新密码</translation>
    </message>
    <message>
        <source>New password again</source>
        <translation>再次输入新密码</translation>
    </message>
    <message>
        <source>Nickname</source>
        <translation>昵称</translation>
    </message>
    <message>
        <source>NoFoundNetCameraTips</source>
        <translation>此网络上暂未发现未添加的摄像头。</translation>
    </message>
    <message>
        <source>NoRemind</source>
        <translation>不再提醒</translation>
    </message>
    <message>
        <source>NoWirelessCandidateTips</source>
        <translation>请通过 USB 连接 Wi-Fi 摄像头，它会显示在此处以便配置网络。</translation>
    </message>
    <message>
        <source>NoiseReductionMode</source>
        <translation>降噪</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Not specified</source>
        <translation>未指定</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>关</translation>
    </message>
    <message>
        <source>Origin</source>
        <translation>原声</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>输出</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Password (at most 40 characters)</source>
        <translation>密码（最多 40 个字符）</translation>
    </message>
    <message>
        <source>Password again</source>
        <translation>再次输入密码</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>手机号</translation>
    </message>
    <message>
        <source>PickupMode</source>
        <translation>开启拾音</translation>
    </message>
    <message>
        <source>PickupWithVideoMode</source>
        <translation>跟随视频</translation>
    </message>
    <message>
        <source>PortraitTracking</source>
        <translation>人物跟踪</translation>
    </message>
    <message>
        <source>PresetPosAdd</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>PresetPosCount</source>
        <translation>预置位 %1/%2</translation>
    </message>
    <message>
        <source>PresetPosDeleteTips</source>
        <translation>删除预置位 %1？</translation>
    </message>
    <message>
        <source>PresetPosEmptyTips</source>
        <translation>暂无预置位：调整好摄像头朝向后添加。</translation>
    </message>
    <message>
        <source>PreviewOpenFailedText</source>
        <translation>无法打开摄像头画面。</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>隐私</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>隐私政策</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>个人资料</translation>
    </message>
    <message>
        <source>PurchaseChannel</source>
        <translation>购买渠道</translation>
    </message>
    <message>
        <source>RecordButtonText</source>
        <translation>录制</translation>
    </message>
    <message>
        <source>RecordFpsLimit</source>
        <translation>录制最高支持 4K30FPS</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>Refreshing</source>
        <translation>正在刷新…</translation>
    </message>
    <message>
        <source>Regenerate</source>
        <translation>重新生成</translation>
    </message>
    <message>
        <source>Resend (%1 s)</source>
        <translation>重新发送（%1 s）</translation>
    </message>
    <message>
        <source>Reset password</source>
        <translation>重置密码</translation>
    </message>
    <message>
        <source>RestartPC</source>
        <translation>重启</translation>
    </message>
    <message>
        <source>RestartPCContext</source>
        <translation>重启应用后即可使用虚拟摄像头。</translation>
    </message>
    <message>
        <source>RtmpName</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>RtmpUrl</source>
        <translation>服务器 URL</translation>
    </message>
    <message>
        <source>SMS code</source>
        <translation>短信验证码</translation>
    </message>
    <message>
        <source>Screenshot</source>
        <translation>截图</translation>
    </message>
    <message>
        <source>SearchNetCameras</source>
        <translation>重新搜索</translation>
    </message>
    <message>
        <source>Send code</source>
        <translation>发送验证码</translation>
    </message>
    <message>
        <source>SerialNumber</source>
        <translation>序列号</translation>
    </message>
    <message>
        <source>ShowWifiSignalInfo</source>
        <translation>显示 Wi-Fi 信号信息</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>退出登录</translation>
    </message>
    <message>
        <source>Sign out of this account on this computer?</source>
        <translation>要在此电脑上退出该账号吗？</translation>
    </message>
    <message>
        <source>Signed in with Apple</source>
        <translation>已通过 Apple 登录</translation>
    </message>
    <message>
        <source>Signed in with Google</source>
        <translation>已通过 Google 登录</translation>
    </message>
    <message>
        <source>SingleView</source>
        <translation>单画面</translation>
    </message>
    <message>
        <source>StabilityFirst</source>
        <translation>稳定</translation>
    </message>
    <message>
        <source>StartSdRecording</source>
        <translation>开始录制（SD 卡）</translation>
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
        <translation>确定要停止将此摄像头用作虚拟摄像头吗？</translation>
    </message>
    <message>
        <source>StreamKey</source>
        <translation>推流密钥</translation>
    </message>
    <message>
        <source>Terms of Service</source>
        <translation>服务条款</translation>
    </message>
    <message>
        <source>The code has at least 4 characters.</source>
        <translation>验证码至少为 4 位。</translation>
    </message>
    <message>
        <source>Tracking</source>
        <translation>跟踪</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>取消静音</translation>
    </message>
    <message>
        <source>UpgradeMode</source>
        <translation>升级模式</translation>
    </message>
    <message>
        <source>UpgradeModeTips</source>
        <translation>此摄像头处于升级模式：它正在等待新固件，升级完成前无法使用其他功能。</translation>
    </message>
    <message>
        <source>Verification code</source>
        <translation>验证码</translation>
    </message>
    <message>
        <source>VirtualCamera</source>
        <translation>虚拟摄像头</translation>
    </message>
    <message>
        <source>VirtualCameraGuide</source>
        <translation>请允许 %1（%2）的摄像头扩展。</translation>
    </message>
    <message>
        <source>WaitToAuthorize</source>
        <translation>正在等待 %1 授权...</translation>
    </message>
    <message>
        <source>and the</source>
        <translation>和</translation>
    </message>
    <message>
        <source>RemoteControlConnected</source>
        <translation>遥控器已连接。</translation>
    </message>
    <message>
        <source>RemoteControlNotConnectedTip</source>
        <translation>未连接遥控器。请将遥控器的 USB 接收器插入这台电脑。</translation>
    </message>
    <message>
        <source>PerfLevelGood</source>
        <translation>良好</translation>
    </message>
    <message>
        <source>PerfLevelMid</source>
        <translation>一般</translation>
    </message>
    <message>
        <source>PerfLevelBad</source>
        <translation>较差</translation>
    </message>
    <message>
        <source>WirelessConnectTimeLeft</source>
        <translation>正在等待摄像头加入网络，最多还需 %1</translation>
    </message>
    <message>
        <source>WirelessConnectFailedTips</source>
        <translation>摄像头未能加入“%1”。请检查密码，并确认摄像头在网络覆盖范围内，然后重试；或取消并通过 USB 使用摄像头。</translation>
    </message>
    <message>
        <source>AIModelGenerationFailed</source>
        <translation>生成失败，请重试</translation>
    </message>
    <message>
        <source>PreviewConnectingText</source>
        <translation>正在连接…</translation>
    </message>
    <message>
        <source>PreviewUpgradeModeText</source>
        <translation>此摄像头处于升级模式，安装固件前没有画面。请打开“设备”进行升级。</translation>
    </message>
    <message>
        <source>WirelessKeyRefusedTips</source>
        <translation>网络“%1”拒绝了该密码。请检查密码（字符和大小写与路由器一致）后重试；或取消并通过 USB 使用摄像头。</translation>
    </message>
    <message>
        <source>WirelessNeverJoinedTips</source>
        <translation>摄像头已接受密码，但未能及时加入“%1”。请将摄像头靠近路由器并确认网络已开启后重试；或取消并通过 USB 使用摄像头。</translation>
    </message>
    <message>
        <source>LiveReconnectingText</source>
        <translation>连接已断开，正在重新连接（第 %1 次，共 %2 次）…</translation>
    </message>
    <message>
        <source>LiveReconnectFailedText</source>
        <translation>直播已停止：无法重新连接。请检查网络和服务器，然后重新开始直播。</translation>
    </message>
    <message>
        <source>PreviewNoVideoText</source>
        <translation>%1 已连接，但没有视频。请重新插拔；如果仍然没有画面，请检查是否有其他程序正在使用它。</translation>
    </message>
</context>
</TS>
