#pragma once

// Time helpers shared by the chip flashing libraries.

#include <cstdint>

// Milliseconds of the steady clock (not changed by setting the system clock).
uint64_t get_system_timestamp_ms();
// Blocks the calling thread for ms milliseconds; 0 returns at once.
void sleep_ms(uint32_t ms);
