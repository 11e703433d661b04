/*
 * Implements a bounded linked-list FIFO of raw pointers shared between threads, with a condition
 * variable for each waiting side. queue_in() waits for room and queue_out() for an item as long as
 * blocking is set; break_block() clears that flag to release them. The queue frees its nodes but
 * never the data they point to.
 */
#include "BlockingQueue.h"

#include <cstdlib>

namespace {
void freeNodes(_Queue* q)
{
    _QueueNode* n = q->head;
    while (n) {
        _QueueNode* next = n->next;
        std::free(n);
        n = next;
    }
    q->head = q->tail = nullptr;
    q->count = 0;
}

// Appends under the lock; false when no node could be allocated.
bool append(_Queue* q, void* data)
{
    auto* n = static_cast<_QueueNode*>(std::malloc(sizeof(_QueueNode)));
    if (!n)
        return false;
    n->data = data;
    n->next = nullptr;
    if (q->tail)
        q->tail->next = n;
    else
        q->head = n;
    q->tail = n;
    q->count.fetch_add(1);
    return true;
}

// The caller holds the lock and has checked that head is not null. tail is cleared with the last
// node, or append() would write through a freed one.
void* unlinkHead(_Queue* q)
{
    _QueueNode* n = q->head;
    void* data = n->data;
    q->head = n->next;
    if (!q->head)
        q->tail = nullptr;
    std::free(n);
    q->count.fetch_sub(1);
    return data;
}
}  // namespace

void queue_init(_Queue* q, int capacity)
{
    std::lock_guard<std::mutex> lk(q->mutex);
    q->capacity = capacity;
    q->count = 0;
    q->head = q->tail = nullptr;
    q->blocking = true;
}

void queue_destroy(_Queue* q)
{
    freeNodes(q);
    q->blocking = false;
}

bool queue_is_empty(_Queue* q) { return q->count.load() == 0; }
bool queue_is_full(_Queue* q) { return q->count.load() == q->capacity; }

int32_t queue_size(_Queue* q)
{
    std::lock_guard<std::mutex> lk(q->mutex);
    return q->count.load();
}

void queue_in(_Queue* q, void* data)
{
    std::unique_lock<std::mutex> lk(q->mutex);
    q->notFull.wait(lk, [q] { return !(q->count.load() >= q->capacity && q->blocking); });
    if (q->count.load() < q->capacity && append(q, data))
        q->notEmpty.notify_one();
}

void queue_in_no_wait(_Queue* q, void* data, std::vector<void*>* overflow)
{
    std::lock_guard<std::mutex> lk(q->mutex);
    if (q->count.load() >= q->capacity) {
        // Makes room by dropping the oldest entries, up to five: a full queue of 10 ends with 6
        // after the append. The dropped pointers go to overflow, when given, so the caller can
        // release them.
        for (int i = 0; i < 5 && q->head; ++i) {
            void* old = unlinkHead(q);
            if (overflow)
                overflow->push_back(old);
        }
    }
    if (append(q, data))
        q->notEmpty.notify_one();
}

void* queue_out(_Queue* q)
{
    std::unique_lock<std::mutex> lk(q->mutex);
    q->notEmpty.wait(lk, [q] { return !(q->count.load() == 0 && q->blocking); });
    // The list can be empty here only once blocking is off; entries still queued at that point are
    // handed out before null is returned.
    if (!q->head)
        return nullptr;
    void* data = unlinkHead(q);
    q->notFull.notify_one();
    return data;
}

void* queue_read(_Queue* q)
{
    _QueueNode* n = q->head;
    return n ? n->data : nullptr;
}

void queue_clear(_Queue* q)
{
    std::lock_guard<std::mutex> lk(q->mutex);
    freeNodes(q);
    // Turns waiting back on after an earlier break_block().
    q->blocking = true;
    q->notFull.notify_one();
}

void break_block(_Queue* q)
{
    std::lock_guard<std::mutex> lk(q->mutex);
    q->blocking = false;
    // Wake every waiter so one call releases all blocked producers and consumers.
    q->notFull.notify_all();
    q->notEmpty.notify_all();
}
