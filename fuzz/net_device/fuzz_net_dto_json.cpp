// jsonByteArrayToObj on arbitrary text, into Dtos of every property type.

#include "NetDeviceDto.h"
#include "NetDeviceDtoUtils.h"
#include "VnNetJson.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

namespace {

template <class T> void readInto(const QByteArray& text)
{
    T dto;
    const QByteArray before = NetDeviceDtoUtils::dtoToJson(dto);
    const int rc = jsonByteArrayToObj(text, dto);
    // A refused text leaves the record as it was; an accepted one still writes out as an object.
    if (rc != 0 && NetDeviceDtoUtils::dtoToJson(dto) != before)
        std::abort();
    if (rc == 0 && !QJsonDocument::fromJson(NetDeviceDtoUtils::dtoToJson(dto)).isObject())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    readInto<ResStatusDto>(text);
    readInto<ResImageParamDto>(text);
    readInto<ResStartStreamPushDto>(text);
    readInto<ResSdcardInfoDto>(text);
    readInto<ResMotorPositionDto>(text);
    readInto<ResStreamPushSupportParamDto>(text);
    readInto<ReqStartStreamPushDto>(text);
    return 0;
}
