/* Instances, composer nodes, the log thread and the call journal of the effect library. */
#include "bef_effect_ai_api.h"
#include "bef_effect_test.h"
#include "effect_internal.h"

#include <errno.h>
#include <locale.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

/* Keeps effect instances behind opaque handles, turns their composer nodes into a list of draw
   passes for a frame, and writes calls to a text journal. Nodes can be set once an instance is
   created and initialised; they start as bare paths, read their descriptor on the first update or
   resource load, and reach the picture when an entry's intensity is above zero. Processing a
   texture gathers those entries for bef_gl_run. Log lines pass through a queue to a detached
   thread that calls the callback. The journal, test switches and live count share one mutex; the
   queue and the callback have one each. */
#define BEF_MAGIC 0x42454658u
/* Size of the fixed entry array in a node. load_node stops reading the descriptor when it is full,
   so later lines are ignored. */
#define BEF_MAX_ENTRIES 8
/* Limit on the text without its terminator. A line that would cross it is dropped whole, never
   cut, and a shorter line after it may still fit. */
#define BEF_JOURNAL_MAX ((size_t)1 << 20)
#define BEF_MODEL_FILE "effect.model"
#define BEF_MODEL_HEADER "vantrel-effect-model 1"
#define BEF_NODE_FILE "node.desc"
#define BEF_NODE_PARENT "ComposeMakeup"

/* One usable descriptor line. kind is a pass index above zero, and param holds up to three numbers
   that default to 1. intensity starts at 0, which keeps the entry out of the frame until an update
   raises it. */
typedef struct node_entry {
    char key[64];
    int kind;
    float param[3];
    float intensity;
} node_entry;

/* path and tag are heap copies owned by the node. Only the first entry_count entries hold data,
   and none do before loaded is set. Nodes live in an array that is reallocated and shifted, so a
   node pointer must not be kept across adding or removing. */
typedef struct node {
    char* path;
    char* tag;
    int loaded;
    int entry_count;
    node_entry entries[BEF_MAX_ENTRIES];
} node;

/* Allocated zeroed, so a new instance has no nodes, no GL objects and inited at 0. magic marks the
   memory as a live instance and is what get() checks before any other field is used. */
typedef struct instance {
    unsigned int magic;
    int inited;
    int width;
    int height;
    char* model_dir;
    node* nodes;
    int node_count;
    bef_gl_state gl;
} instance;

/* ---- journal and test switches ---- */

static pthread_mutex_t g_journal_mtx = PTHREAD_MUTEX_INITIALIZER;
/* NULL while the journal is empty, otherwise zero-terminated text; g_journal_len leaves the
   terminator out. */
static char* g_journal;
static size_t g_journal_len;
/* The switches and the live count below are also guarded by g_journal_mtx. */
static int g_fail_init;
static int g_stall_ms;
static int g_init_stall_ms;
static int g_live;

/* Formats on the stack first, so the mutex is held only for the append. The text is cut to 510
   characters, which leaves room in the 512 bytes for the newline and the zero. */
static void journal(const char* fmt, ...)
{
    char line[512];
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(line, sizeof line - 1, fmt, ap);
    va_end(ap);
    if (n < 0)
        return;
    /* vsnprintf returns the length the text would have needed: a 600-character call gives n = 600.
       It is pulled back to 510 before it serves as an index, so the newline lands at 510 and the
       zero at 511, the last byte. */
    if ((size_t)n > sizeof line - 2)
        n = (int)sizeof line - 2;
    line[n++] = '\n';
    line[n] = 0;
    pthread_mutex_lock(&g_journal_mtx);
    /* Bounded: a program that never reads it records one line a frame. */
    char* grown =
        g_journal_len + (size_t)n <= BEF_JOURNAL_MAX ? realloc(g_journal, g_journal_len + (size_t)n + 1) : NULL;
    /* NULL means either the cap was reached or realloc failed. In both cases the old block is
       still valid and the line is simply lost. */
    if (grown) {
        g_journal = grown;
        /* Copies the terminator too; the next append starts at g_journal_len and overwrites it. */
        memcpy(g_journal + g_journal_len, line, (size_t)n + 1);
        g_journal_len += (size_t)n;
    }
    pthread_mutex_unlock(&g_journal_mtx);
}

void bef_effect_test_set_fail_init(int fail)
{
    pthread_mutex_lock(&g_journal_mtx);
    g_fail_init = fail;
    pthread_mutex_unlock(&g_journal_mtx);
}

void bef_effect_test_set_process_stall_ms(int ms)
{
    pthread_mutex_lock(&g_journal_mtx);
    g_stall_ms = ms < 0 ? 0 : ms;
    pthread_mutex_unlock(&g_journal_mtx);
}

void bef_effect_test_set_init_stall_ms(int ms)
{
    pthread_mutex_lock(&g_journal_mtx);
    g_init_stall_ms = ms < 0 ? 0 : ms;
    pthread_mutex_unlock(&g_journal_mtx);
}

static void stall(int ms)
{
    if (ms <= 0)
        return;
    /* 1500 ms becomes 1 s and 500000000 ns, which keeps tv_nsec below one second as nanosleep
       requires. */
    struct timespec ts = {ms / 1000, (long)(ms % 1000) * 1000000L};
    /* On a signal nanosleep stores the time left in ts, so the loop sleeps only the remainder and
       the stall keeps its full length. */
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

/* The return value is the whole journal length even if buf was too small or NULL, so a caller can
   ask for the length first and then pass a buffer of at least that plus one. */
size_t bef_effect_test_journal(char* buf, size_t size)
{
    pthread_mutex_lock(&g_journal_mtx);
    size_t len = g_journal_len;
    if (buf && size > 0) {
        /* One byte is kept for the zero: a 25-character journal and a size of 10 copy 9 characters
           and return 25. */
        size_t n = len < size - 1 ? len : size - 1;
        /* An empty journal has no block, so there is nothing to copy from. */
        if (n)
            memcpy(buf, g_journal, n);
        buf[n] = 0;
    }
    pthread_mutex_unlock(&g_journal_mtx);
    return len;
}

void bef_effect_test_clear_journal(void)
{
    pthread_mutex_lock(&g_journal_mtx);
    free(g_journal);
    g_journal = NULL;
    g_journal_len = 0;
    pthread_mutex_unlock(&g_journal_mtx);
}

int bef_effect_test_live_instances(void)
{
    pthread_mutex_lock(&g_journal_mtx);
    int n = g_live;
    pthread_mutex_unlock(&g_journal_mtx);
    return n;
}

/* ---- log thread: lines are delivered from a thread of the library's own ---- */

typedef struct log_line {
    int level;
    char* text;
    struct log_line* next;
} log_line;

/* Guards the list, both counters and the started flag. */
static pthread_mutex_t g_log_mtx = PTHREAD_MUTEX_INITIALIZER;
/* Signalled when a line is queued; g_log_idle_cv is broadcast after each line is finished, for
   callers waiting in the flush. */
static pthread_cond_t g_log_cv = PTHREAD_COND_INITIALIZER;
static pthread_cond_t g_log_idle_cv = PTHREAD_COND_INITIALIZER;
/* Held while a line is handed to the callback, so removal waits for a delivery in flight. */
static pthread_mutex_t g_deliver_mtx = PTHREAD_MUTEX_INITIALIZER;
/* Head and tail are both NULL when the queue is empty; the thread takes from the head and new
   lines go behind the tail. */
static log_line* g_log_head;
static log_line* g_log_tail;
/* Running totals that are never reset. The flush compares them instead of looking at the list,
   because a line being delivered has already left the list. */
static unsigned long g_log_queued;
static unsigned long g_log_done;
static int g_log_thread_started;
/* The callback and g_log_level are guarded by g_deliver_mtx, not by the queue mutex. */
static bef_effect_log_callback g_log_cb;
static int g_log_level = 4;

/* Takes one line at a time and owns it from then on. The queue mutex is released before the
   callback runs, so a callback may itself cause new lines to be queued. It must not set or remove
   the callback, change the level or flush, since each of those would wait for this same thread. */
static void* log_thread_main(void* arg)
{
    (void)arg;
    pthread_mutex_lock(&g_log_mtx);
    for (;;) {
        /* Tested in a loop because a condition wait may wake with the queue still empty. */
        while (!g_log_head)
            pthread_cond_wait(&g_log_cv, &g_log_mtx);
        log_line* line = g_log_head;
        g_log_head = line->next;
        /* The last line is about to be freed; a tail still pointing at it would make the next
           queued line hang off dead memory. */
        if (!g_log_head)
            g_log_tail = NULL;
        pthread_mutex_unlock(&g_log_mtx);

        pthread_mutex_lock(&g_deliver_mtx);
        /* Callback and level are read at delivery, not when the line was queued. With the initial
           level of 4, a line of level 3 is discarded here. */
        bef_effect_log_callback cb = g_log_cb;
        int level = g_log_level;
        if (cb && line->level >= level)
            cb(line->level, line->text);
        pthread_mutex_unlock(&g_deliver_mtx);
        free(line->text);
        free(line);

        pthread_mutex_lock(&g_log_mtx);
        /* Counted whether or not a callback received the line; otherwise a flush would wait
           forever for a filtered one. */
        ++g_log_done;
        pthread_cond_broadcast(&g_log_idle_cv);
    }
    return NULL;
}

/* Copies the text, so the caller's buffer can go at once, and starts the thread with the first
   line. When memory runs out the line is dropped silently. */
static void log_line_queue(int level, const char* text)
{
    log_line* line = calloc(1, sizeof *line);
    if (!line)
        return;
    line->level = level;
    line->text = strdup(text);
    if (!line->text) {
        free(line);
        return;
    }
    pthread_mutex_lock(&g_log_mtx);
    /* Done under the mutex so that two first callers cannot start two threads. If creation fails
       the flag stays 0 and the next line tries again. */
    if (!g_log_thread_started) {
        pthread_t t;
        if (pthread_create(&t, NULL, log_thread_main, NULL) == 0) {
            pthread_detach(t);
            g_log_thread_started = 1;
        }
    }
    /* With no thread to deliver it, the line is discarded before it is counted, so g_log_queued
       only covers lines that will be finished. */
    if (!g_log_thread_started) {
        pthread_mutex_unlock(&g_log_mtx);
        free(line->text);
        free(line);
        return;
    }
    if (g_log_tail)
        g_log_tail->next = line;
    else
        g_log_head = line;
    g_log_tail = line;
    ++g_log_queued;
    pthread_cond_signal(&g_log_cv);
    pthread_mutex_unlock(&g_log_mtx);
}

static void logf_(int level, const char* fmt, ...)
{
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    log_line_queue(level, text);
}

void bef_effect_test_log(int level, const char* text)
{
    if (text)
        log_line_queue(level, text);
}

void bef_effect_test_flush_log(void)
{
    pthread_mutex_lock(&g_log_mtx);
    /* A snapshot, so lines queued during the wait do not prolong it. With 5 queued and 3 done, it
       returns after two more. */
    unsigned long target = g_log_queued;
    while (g_log_done < target)
        pthread_cond_wait(&g_log_idle_cv, &g_log_mtx);
    pthread_mutex_unlock(&g_log_mtx);
}

bef_effect_result_t bef_effect_ai_set_log_level(int level)
{
    journal("set_log_level %d", level);
    pthread_mutex_lock(&g_deliver_mtx);
    g_log_level = level;
    pthread_mutex_unlock(&g_deliver_mtx);
    return BEF_RESULT_SUC;
}

bef_effect_result_t bef_effect_ai_set_log_callback(bef_effect_log_callback callback)
{
    journal("set_log_callback");
    pthread_mutex_lock(&g_deliver_mtx);
    g_log_cb = callback;
    pthread_mutex_unlock(&g_deliver_mtx);
    return BEF_RESULT_SUC;
}

/* Once this returns the callback is not running and will not be called unless it is set again.
   Lines still queued are then passed over by the log thread but counted as done. */
bef_effect_result_t bef_effect_ai_remove_log_callback(void)
{
    journal("remove_log_callback");
    pthread_mutex_lock(&g_deliver_mtx);
    g_log_cb = NULL;
    pthread_mutex_unlock(&g_deliver_mtx);
    return BEF_RESULT_SUC;
}

/* ---- instances ---- */

static instance* get(bef_effect_handle_t handle)
{
    instance* in = (instance*)handle;
    /* NULL or memory without the mark gives NULL, which the calls that return a code report as an
       invalid handle. */
    return in && in->magic == BEF_MAGIC ? in : NULL;
}

/* The handle is written, and the live count raised, only on success; after a failure the caller's
   variable is unchanged. */
bef_effect_result_t bef_effect_ai_create(bef_effect_handle_t* handle)
{
    journal("create");
    if (!handle)
        return BEF_RESULT_INVALID_ARG;
    instance* in = calloc(1, sizeof *in);
    if (!in)
        return BEF_RESULT_FAIL;
    in->magic = BEF_MAGIC;
    *handle = in;
    pthread_mutex_lock(&g_journal_mtx);
    ++g_live;
    pthread_mutex_unlock(&g_journal_mtx);
    return BEF_RESULT_SUC;
}

/* Resets the array and the count as well, because set_nodes goes on to fill the same instance with
   new nodes. */
static void free_nodes(instance* in)
{
    for (int i = 0; i < in->node_count; ++i) {
        free(in->nodes[i].path);
        free(in->nodes[i].tag);
    }
    free(in->nodes);
    in->nodes = NULL;
    in->node_count = 0;
}

void bef_effect_ai_destroy(bef_effect_handle_t handle)
{
    journal("destroy");
    instance* in = get(handle);
    if (!in)
        return;
    /* Needs the GL context that the objects were made in to be current. An instance that never
       drew or prepared has no names to delete. */
    bef_gl_release(&in->gl);
    free_nodes(in);
    free(in->model_dir);
    in->magic = 0;
    free(in);
    pthread_mutex_lock(&g_journal_mtx);
    --g_live;
    pthread_mutex_unlock(&g_journal_mtx);
}

bef_effect_result_t bef_effect_ai_set_render_api(bef_effect_handle_t handle, int api)
{
    journal("set_render_api %d", api);
    return get(handle) ? BEF_RESULT_SUC : BEF_RESULT_INVALID_HANDLE;
}

static int model_file_ok(const char* dir)
{
    char path[4096];
    /* snprintf returns the length needed, so a value at or above the buffer size means the path
       was cut; it is refused rather than opening some other file. */
    if (snprintf(path, sizeof path, "%s/%s", dir, BEF_MODEL_FILE) >= (int)sizeof path)
        return 0;
    FILE* f = fopen(path, "r");
    if (!f)
        return 0;
    char head[64] = {0};
    /* Only the beginning of the first line is compared, so the line ending does not matter. */
    int ok = fgets(head, sizeof head, f) && strncmp(head, BEF_MODEL_HEADER, strlen(BEF_MODEL_HEADER)) == 0;
    fclose(f);
    return ok;
}

/* The checks run in a fixed order: handle, stall, fail switch, arguments, model file. The fail
   switch therefore wins over bad arguments. All of them come before the instance is changed, so a
   refused second init leaves the earlier one in force. */
bef_effect_result_t bef_effect_ai_init(bef_effect_handle_t handle, int width, int height, const char* model_dir,
                                       const char* device_name)
{
    (void)device_name;
    journal("init %dx%d %s", width, height, model_dir ? model_dir : "");
    instance* in = get(handle);
    if (!in)
        return BEF_RESULT_INVALID_HANDLE;
    /* Both switches are copied and the mutex released before the sleep, so other threads can still
       journal and change switches during a stall. */
    pthread_mutex_lock(&g_journal_mtx);
    int fail = g_fail_init;
    int init_stall = g_init_stall_ms;
    pthread_mutex_unlock(&g_journal_mtx);
    stall(init_stall);
    if (fail) {
        logf_(6, "[effect_init.c:%d] init refused by test switch", __LINE__);
        return BEF_RESULT_FAIL;
    }
    if (!model_dir || !*model_dir || width <= 0 || height <= 0)
        return BEF_RESULT_INVALID_ARG;
    if (!model_file_ok(model_dir)) {
        logf_(6, "[effect_init.c:%d] no model file in %s", __LINE__, model_dir);
        return BEF_RESULT_NO_MODEL;
    }
    /* Init may be repeated on one instance; the copy from the previous call is replaced. */
    free(in->model_dir);
    in->model_dir = strdup(model_dir);
    in->width = width;
    in->height = height;
    /* Set before the shaders are prepared, as a failure there is only logged: the programs are
       then built at the first draw that needs them. */
    in->inited = 1;
    /* In the caller's context, when it has one: the first frame then compiles nothing. */
    if (bef_gl_prepare(&in->gl) != 0)
        logf_(5, "[effect_init.c:%d] shaders not prepared (no current context?)", __LINE__);
    logf_(4, "[effect_init.c:%d] BEF::Engine::init(%dx%d) ok", __LINE__, width, height);
    return BEF_RESULT_SUC;
}

bef_effect_result_t bef_effect_ai_composer_set_mode(bef_effect_handle_t handle, int mode, int order_type)
{
    journal("composer_set_mode %d %d", mode, order_type);
    instance* in = get(handle);
    if (!in)
        return BEF_RESULT_INVALID_HANDLE;
    return in->inited ? BEF_RESULT_SUC : BEF_RESULT_NOT_INITED;
}

/* Takes effect with the next processed texture and does not require init, though a later init
   overwrites the size. */
bef_effect_result_t bef_effect_ai_set_width_height(bef_effect_handle_t handle, int width, int height)
{
    instance* in = get(handle);
    if (!in)
        return BEF_RESULT_INVALID_HANDLE;
    if (width <= 0 || height <= 0)
        return BEF_RESULT_INVALID_ARG;
    in->width = width;
    in->height = height;
    return BEF_RESULT_SUC;
}

bef_effect_result_t bef_effect_ai_algorithm_texture(bef_effect_handle_t handle, unsigned int texture, double timestamp)
{
    (void)texture;
    (void)timestamp;
    return get(handle) ? BEF_RESULT_SUC : BEF_RESULT_INVALID_HANDLE;
}

/* ---- composer nodes ---- */

static int kind_of(const char* name)
{
    /* The index in this table is the pass kind and also selects the shader body in effect_gl.c, so
       both lists must keep the same order. */
    static const char* const names[BEF_PASS_COUNT] = {"copy", "smooth", "whiten", "clear", "sharp", "slim", "eye"};
    /* Starts at 1 so that a descriptor cannot name "copy", which the drawing code uses by itself
       when no entry is active. */
    for (int i = 1; i < BEF_PASS_COUNT; ++i)
        if (strcmp(name, names[i]) == 0)
            return i;
    return -1;
}

/* A node is a folder directly below a "ComposeMakeup" folder holding a descriptor file. */
static int node_path_ok(const char* path)
{
    if (!path || !*path)
        return 0;
    size_t len = strlen(path);
    /* Trailing slashes are left out: for "/data/ComposeMakeup/soft/" the walk below finds the name
       "soft" and the parent "ComposeMakeup". */
    while (len > 1 && path[len - 1] == '/')
        --len;
    const char* end = path + len;
    const char* name = end;
    while (name > path && name[-1] != '/')
        --name;
    if (name == path)
        return 0;
    const char* parent_end = name - 1;
    const char* parent = parent_end;
    while (parent > path && parent[-1] != '/')
        --parent;
    /* The lengths are compared first, since strncmp over plen characters alone would accept a
       shorter parent such as "Compose". */
    size_t plen = (size_t)(parent_end - parent);
    if (plen != strlen(BEF_NODE_PARENT) || strncmp(parent, BEF_NODE_PARENT, plen) != 0)
        return 0;
    /* Refuses a name that starts or ends with a dot or has two in a row: "a.b" passes, while ".a",
       "a." and "a..b" do not. */
    for (const char* p = name; p < end; ++p)
        if (*p == '.' && (p == name || p[1] == '.' || p + 1 == end))
            return 0;
    struct stat st;
    char file[4096];
    if (snprintf(file, sizeof file, "%.*s/%s", (int)len, path, BEF_NODE_FILE) >= (int)sizeof file)
        return 0;
    return stat(file, &st) == 0 && S_ISREG(st.st_mode);
}

/* Made once on first use, shared by all instances and kept until the process ends. */
static locale_t g_c_numeric;
static pthread_once_t g_c_numeric_once = PTHREAD_ONCE_INIT;

static void make_c_numeric(void)
{
    g_c_numeric = newlocale(LC_NUMERIC_MASK, "C", (locale_t)0);
}

/* If the locale could not be created, the global one is used and parsing follows the user's
   decimal point. */
static locale_t c_numeric(void)
{
    pthread_once(&g_c_numeric_once, make_c_numeric);
    return g_c_numeric ? g_c_numeric : LC_GLOBAL_LOCALE;
}

/* Succeeds whenever the file opens, even if no line in it is usable. loaded then keeps the file
   from being read again for this node. */
static int load_node(node* n)
{
    char file[4096];
    if (snprintf(file, sizeof file, "%s/%s", n->path, BEF_NODE_FILE) >= (int)sizeof file)
        return 0;
    FILE* f = fopen(file, "r");
    if (!f)
        return 0;
    char line[256];
    n->entry_count = 0;
    while (fgets(line, sizeof line, f) && n->entry_count < BEF_MAX_ENTRIES) {
        char key[64], kind[32];
        float p[3] = {1.0f, 1.0f, 1.0f};
        if (line[0] == '#')
            continue;
        /* Node files are written with '.' as the point, whatever the user's locale. */
        locale_t previous = uselocale(c_numeric());
        /* The widths 63 and 31 match the arrays with room for the zero. Numbers missing from the
           line keep their default: "a slim 0.8" gives got = 3 and p = {0.8, 1, 1}. uselocale
           affects this thread only. */
        int got = sscanf(line, "%63s %31s %f %f %f", key, kind, &p[0], &p[1], &p[2]);
        uselocale(previous);
        if (got < 2)
            continue;
        int k = kind_of(kind);
        if (k < 0)
            continue;
        /* The slot is taken after the checks, so comments and unknown kinds do not use up the
           capacity. */
        node_entry* e = &n->entries[n->entry_count++];
        memset(e, 0, sizeof *e);
        snprintf(e->key, sizeof e->key, "%s", key);
        e->kind = k;
        memcpy(e->param, p, sizeof p);
    }
    fclose(f);
    n->loaded = 1;
    return 1;
}

/* Compares the exact string, so a path must be spelled as it was when added; a trailing slash
   makes it a different node. */
static node* find_node(instance* in, const char* path)
{
    for (int i = 0; i < in->node_count; ++i)
        if (strcmp(in->nodes[i].path, path) == 0)
            return &in->nodes[i];
    return NULL;
}

static int add_nodes(instance* in, const char** paths, const char** tags, int count)
{
    for (int i = 0; i < count; ++i)
        if (!node_path_ok(paths[i])) {
            logf_(6, "[composer.c:%d] BEF::Composer::addNode(bad node %s)", __LINE__, paths[i] ? paths[i] : "");
            return BEF_RESULT_BAD_NODE;
        }
    for (int i = 0; i < count; ++i) {
        /* A path already present keeps its tag, entries and intensities, and a path repeated
           within one call adds a single node. */
        if (find_node(in, paths[i]))
            continue;
        node* grown = realloc(in->nodes, sizeof(node) * (size_t)(in->node_count + 1));
        if (!grown)
            return BEF_RESULT_FAIL;
        in->nodes = grown;
        node* n = &in->nodes[in->node_count++];
        memset(n, 0, sizeof *n);
        n->path = strdup(paths[i]);
        n->tag = strdup(tags && tags[i] ? tags[i] : "");
    }
    return BEF_RESULT_SUC;
}

/* Common part of the set and append calls; replace tells them apart. A count of 0 with replace
   empties the list. */
static bef_effect_result_t set_nodes(bef_effect_handle_t handle, const char** paths, const char** tags, int count,
                                     int replace)
{
    instance* in = get(handle);
    if (!in)
        return BEF_RESULT_INVALID_HANDLE;
    if (!in->inited)
        return BEF_RESULT_NOT_INITED;
    if (count < 0 || (count > 0 && !paths))
        return BEF_RESULT_INVALID_ARG;
    /* Every path is checked before the old nodes are freed, so one bad path leaves the current
       list as it was. */
    for (int i = 0; i < count; ++i)
        if (!node_path_ok(paths[i]))
            return BEF_RESULT_BAD_NODE;
    if (replace)
        free_nodes(in);
    int r = add_nodes(in, paths, tags, count);
    logf_(4, "BEF::Composer::setNodes(count=%d) -> %d", in->node_count, r);
    return r;
}

bef_effect_result_t bef_effect_ai_composer_set_nodes(bef_effect_handle_t handle, const char** paths, int count)
{
    journal("composer_set_nodes %d", count);
    return set_nodes(handle, paths, NULL, count, 1);
}

bef_effect_result_t bef_effect_ai_composer_set_nodes_with_tags(bef_effect_handle_t handle, const char** paths,
                                                               const char** tags, int count)
{
    journal("composer_set_nodes_with_tags %d", count);
    /* Runs before set_nodes has checked the arguments, hence its own guards for NULL arrays and
       entries. */
    for (int i = 0; paths && i < count; ++i)
        journal("  node %s %s", paths[i] ? paths[i] : "", tags && tags[i] ? tags[i] : "");
    return set_nodes(handle, paths, tags, count, 1);
}

bef_effect_result_t bef_effect_ai_composer_append_nodes(bef_effect_handle_t handle, const char** paths, int count)
{
    journal("composer_append_nodes %d", count);
    return set_nodes(handle, paths, NULL, count, 0);
}

bef_effect_result_t bef_effect_ai_composer_append_nodes_with_tags(bef_effect_handle_t handle, const char** paths,
                                                                  const char** tags, int count)
{
    journal("composer_append_nodes_with_tags %d", count);
    return set_nodes(handle, paths, tags, count, 0);
}

/* NULL and unknown paths are skipped and the result is still success, so removing a node twice
   does no harm. */
bef_effect_result_t bef_effect_ai_composer_remove_nodes(bef_effect_handle_t handle, const char** paths, int count)
{
    journal("composer_remove_nodes %d", count);
    instance* in = get(handle);
    if (!in)
        return BEF_RESULT_INVALID_HANDLE;
    if (count < 0 || (count > 0 && !paths))
        return BEF_RESULT_INVALID_ARG;
    for (int i = 0; i < count; ++i) {
        node* n = paths[i] ? find_node(in, paths[i]) : NULL;
        if (!n)
            continue;
        free(n->path);
        free(n->tag);
        size_t at = (size_t)(n - in->nodes);
        /* Closes the gap and keeps the order, which is also the drawing order. With 4 nodes and at
           = 1, the 2 nodes behind it move down. */
        memmove(n, n + 1, sizeof(node) * ((size_t)in->node_count - at - 1));
        --in->node_count;
    }
    return BEF_RESULT_SUC;
}

/* Reads the descriptor on first use, so an explicit resource load is not required beforehand. An
   unknown path or unreadable descriptor gives the bad-node code, an unknown key the
   invalid-argument code. */
bef_effect_result_t bef_effect_ai_composer_update_node(bef_effect_handle_t handle, const char* path, const char* key,
                                                       float value)
{
    journal("composer_update_node %s %s %.4f", path ? path : "", key ? key : "", (double)value);
    instance* in = get(handle);
    if (!in)
        return BEF_RESULT_INVALID_HANDLE;
    if (!path || !key)
        return BEF_RESULT_INVALID_ARG;
    node* n = find_node(in, path);
    if (!n)
        return BEF_RESULT_BAD_NODE;
    if (!n->loaded && !load_node(n))
        return BEF_RESULT_BAD_NODE;
    for (int i = 0; i < n->entry_count; ++i)
        if (strcmp(n->entries[i].key, key) == 0) {
            /* 1.7 is stored as 1 and -0.2 as 0, which switches the entry off. If a key occurs
               twice, only its first entry is changed. */
            n->entries[i].intensity = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
            return BEF_RESULT_SUC;
        }
    return BEF_RESULT_INVALID_ARG;
}

/* Loads in the calling thread; the timeout is only journaled. A node that fails does not stop the
   others and is tried again by the next call. */
bef_effect_result_t bef_effect_ai_load_resource_with_timeout(bef_effect_handle_t handle, int timeout_ms)
{
    journal("load_resource_with_timeout %d", timeout_ms);
    instance* in = get(handle);
    if (!in)
        return BEF_RESULT_INVALID_HANDLE;
    int r = BEF_RESULT_SUC;
    for (int i = 0; i < in->node_count; ++i)
        if (!in->nodes[i].loaded && !load_node(&in->nodes[i]))
            r = BEF_RESULT_BAD_NODE;
    return r;
}

bef_effect_result_t bef_effect_ai_process_texture(bef_effect_handle_t handle, unsigned int src_texture,
                                                  unsigned int dst_texture, double timestamp)
{
    (void)timestamp;
    journal("process_texture");
    instance* in = get(handle);
    if (!in)
        return BEF_RESULT_INVALID_HANDLE;
    if (!in->inited)
        return BEF_RESULT_NOT_INITED;
    pthread_mutex_lock(&g_journal_mtx);
    int process_stall = g_stall_ms;
    pthread_mutex_unlock(&g_journal_mtx);
    stall(process_stall);
    bef_pass passes[64];
    int count = 0;
    for (int i = 0; i < in->node_count; ++i) {
        const node* n = &in->nodes[i];
        if (!n->loaded)
            continue;
        /* Passes follow node order, then descriptor order, each working on the result of the one
           before. Eight full nodes of eight entries reach the limit of 64; entries beyond it are
           not drawn. */
        for (int j = 0; j < n->entry_count && count < 64; ++j)
            if (n->entries[j].intensity > 0.0f) {
                passes[count].kind = n->entries[j].kind;
                passes[count].intensity = n->entries[j].intensity;
                memcpy(passes[count].param, n->entries[j].param, sizeof passes[count].param);
                ++count;
            }
    }
    logf_(3, "[effect_render.c:%d] process %dx%d passes=%d", __LINE__, in->width, in->height, count);
    /* Called even with no active entry, since the destination must then still receive a copy of
       the source. */
    return bef_gl_run(&in->gl, passes, count, src_texture, dst_texture, in->width, in->height);
}

/* ---- calls without effect on the picture ---- */

bef_effect_result_t bef_effect_ai_set_color_filter_v2(bef_effect_handle_t handle, const char* path)
{
    journal("set_color_filter_v2 %s", path ? path : "");
    return get(handle) ? BEF_RESULT_SUC : BEF_RESULT_INVALID_HANDLE;
}

/* Touches no node: the strength of a pass comes only from bef_effect_ai_composer_update_node. */
bef_effect_result_t bef_effect_ai_set_intensity(bef_effect_handle_t handle, int type, float value)
{
    journal("set_intensity %d %.4f", type, (double)value);
    return get(handle) ? BEF_RESULT_SUC : BEF_RESULT_INVALID_HANDLE;
}

bef_effect_result_t bef_effect_ai_set_effect(bef_effect_handle_t handle, const char* path)
{
    journal("set_effect %s", path ? path : "");
    return get(handle) ? BEF_RESULT_SUC : BEF_RESULT_INVALID_HANDLE;
}

bef_effect_result_t bef_effect_ai_set_render_cache_texture(bef_effect_handle_t handle, const char* key,
                                                           const char* path)
{
    journal("set_render_cache_texture %s %s", key ? key : "", path ? path : "");
    return get(handle) ? BEF_RESULT_SUC : BEF_RESULT_INVALID_HANDLE;
}

bef_effect_result_t bef_effect_ai_set_render_cache_texture_with_buffer(bef_effect_handle_t handle, const char* key,
                                                                       const bef_render_cache_buffer* buf)
{
    journal("set_render_cache_texture_with_buffer %s %dx%d", key ? key : "", buf ? buf->width : 0,
            buf ? buf->height : 0);
    return get(handle) ? BEF_RESULT_SUC : BEF_RESULT_INVALID_HANDLE;
}

bef_effect_result_t bef_effect_ai_process_touch(bef_effect_handle_t handle, int type, float x, float y, float force,
                                                float major_radius, int pointer_id, int pointer_count)
{
    journal("process_touch %d %.3f %.3f %.3f %.3f %d %d", type, (double)x, (double)y, (double)force,
            (double)major_radius, pointer_id, pointer_count);
    return get(handle) ? BEF_RESULT_SUC : BEF_RESULT_INVALID_HANDLE;
}

bef_effect_result_t bef_effect_ai_process_gesture(bef_effect_handle_t handle, int type, float x, float y, float dx,
                                                  float dy, float factor)
{
    journal("process_gesture %d %.3f %.3f %.3f %.3f %.3f", type, (double)x, (double)y, (double)dx, (double)dy,
            (double)factor);
    return get(handle) ? BEF_RESULT_SUC : BEF_RESULT_INVALID_HANDLE;
}
