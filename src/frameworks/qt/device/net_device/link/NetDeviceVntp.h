#pragma once

#include "lib_vlink.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The vntp push commands' pieces that take outside input.

// The arguments a vntp push start accepts: scheme exactly "vntp", an IPv4 host other than
// 0.0.0.0, a port above 0, and fps, width, height and bitrate not 0.
bool vnVntpStartArgsOk(const QString& url, quint32 fps, quint32 width, quint32 height, quint32 bitrate);

// The compact JSON object of a vntp push start request.
QByteArray vnVntpStartPayload(const QString& url, quint32 fps, quint32 width, quint32 height, quint32 bitrate);

// The result a camera's reply gives: 0 "status_code" 32; -4 not a JSON object; -5 any
// other status (a warning names subcmd and status).
int vnVntpReplyResult(const QByteArray& reply, quint8 subcmd);

// Parse function of the vntp push rows: a reply packet goes to the camera of the
// instance's user_id as code 88 (subcmd 17) or 89 (otherwise). 0 handled, -1 refused.
int vnParseVntpResponse(lib_vlink_t* instance, const lib_vlink_high_speed_complete_ctrl_packet_s* packet);
