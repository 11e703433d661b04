#pragma once

#include "NetDeviceResp.h"
#include "lib_vlink.h"

#include <QByteArray>

#include <optional>
#include <utility>

// The application's side of every camera reply: the response callback of the
// lib_vlink instances. A reply becomes the JSON text of its Dto with its NetDeviceResp
// code and goes to NetDeviceRepDispatcher under the instance's user_id; identity
// verification, heartbeat and discovery answers are handled apart.
class NetDeviceRespHandler {
public:
    static int onResponse(lib_vlink_t* inst, const lib_vlink_cmd_desc_s* cmd, const lib_vlink_packet_info_s* info,
                          const void* reply);
    // The code and JSON text a reply record converts to; empty for the commands whose
    // replies produce no code (and for verification, heartbeat and discovery).
    static std::optional<std::pair<NetDeviceResp, QByteArray>> convert(const lib_vlink_cmd_desc_s* cmd,
                                                                       const void* reply);
};
