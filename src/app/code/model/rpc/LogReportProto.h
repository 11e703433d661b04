#pragma once

#include "ProtoFields.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Messages of "log_report.logReport" (the analytics report).
namespace LogReportProto {

struct LogInfo {
    qint64 eventTime = 0;  // seconds since the epoch
    QString eventName;
    QString deviceId;
    QString appName;
    QString appVersion;
    QString osVersion;
    QString platform;
    QString properties;  // compact JSON
    QString field9;      // never filled
    QString field10;     // never filled
    QString field11;     // never filled
    QString result;      // "success", "fail", "attempt" or empty
    QByteArray encode() const;
};

struct LogReportReq {
    qint32 userId = 0;
    QList<LogInfo> logs;
    QByteArray encode() const;
};
struct LogReportResp : ProtoCommonReply<LogReportResp> {};

}  // namespace LogReportProto
