#include "VnChipLib.h"

#include <mutex>

namespace {

std::mutex& tableMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<const VnChipLibTable>& tableSlot()
{
    static std::shared_ptr<const VnChipLibTable> table;
    return table;
}

}  // namespace

void vnSetChipLibTable(std::shared_ptr<const VnChipLibTable> table)
{
    std::lock_guard<std::mutex> lock(tableMutex());
    tableSlot() = std::move(table);
}

std::shared_ptr<const VnChipLibTable> vnChipLibTable()
{
    std::lock_guard<std::mutex> lock(tableMutex());
    return tableSlot();
}
