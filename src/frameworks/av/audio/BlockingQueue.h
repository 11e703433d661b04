/*
 * Declares a linked-list FIFO in which one mutex guards the nodes and two condition variables let
 * consumers wait for data and producers wait for room.
 */
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

// Bounded FIFO of caller-owned opaque pointers, blocking and non-blocking inserts.
struct _QueueNode {
    void* data;
    _QueueNode* next;
};

struct _Queue {
    int32_t capacity = 0;
    // Atomic, so it can be loaded without holding the mutex.
    std::atomic<int32_t> count{0};
    _QueueNode* head = nullptr;
    _QueueNode* tail = nullptr;
    bool blocking = true;
    std::mutex mutex;
    std::condition_variable notEmpty;
    std::condition_variable notFull;
};

void queue_init(_Queue* q, int capacity);
void queue_destroy(_Queue* q);
bool queue_is_empty(_Queue* q);
bool queue_is_full(_Queue* q);
int32_t queue_size(_Queue* q);
void queue_in(_Queue* q, void* data);
void queue_in_no_wait(_Queue* q, void* data, std::vector<void*>* overflow);
void* queue_out(_Queue* q);
void* queue_read(_Queue* q);
void queue_clear(_Queue* q);
void break_block(_Queue* q);
