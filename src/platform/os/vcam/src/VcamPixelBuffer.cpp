#include "VcamPixelBuffer.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vn::vcam {

namespace {
std::atomic<uint64_t> g_nextId{1};

void setStatus(Status* out, Status s)
{
    if (out)
        *out = s;
}
}  // namespace

PixelBuffer::PixelBuffer(int fd, uint8_t* base, size_t mapped, int32_t w, int32_t h, int32_t bpr)
    : fd_(fd), base_(base), mapped_(mapped), width_(w), height_(h), bytesPerRow_(bpr), id_(g_nextId.fetch_add(1))
{}

PixelBuffer::~PixelBuffer()
{
    if (base_)
        munmap(base_, mapped_);
    if (fd_ >= 0)
        close(fd_);
}

PixelBufferRef PixelBuffer::create(int32_t width, int32_t height, Status* status)
{
    return PixelBufferRef(make(width, height, status));
}

std::unique_ptr<PixelBuffer> PixelBuffer::make(int32_t width, int32_t height, Status* status)
{
    if (width < 1 || height < 1 || width > 16384 || height > 16384) {
        setStatus(status, Status::InvalidArgument);
        return nullptr;
    }
    const int32_t bpr = (width * 4 + 63) & ~63;
    const size_t size = size_t(bpr) * size_t(height);
    const int fd = memfd_create("vcam-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        setStatus(status, Status::NoMemory);
        return nullptr;
    }
    if (ftruncate(fd, off_t(size)) != 0 || fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        close(fd);
        setStatus(status, Status::NoMemory);
        return nullptr;
    }
    void* base = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED) {
        close(fd);
        setStatus(status, Status::NoMemory);
        return nullptr;
    }
    setStatus(status, Status::Ok);
    return std::unique_ptr<PixelBuffer>(new PixelBuffer(fd, static_cast<uint8_t*>(base), size, width, height, bpr));
}

PixelBufferRef PixelBuffer::adopt(int fd, int32_t width, int32_t height, int32_t bytesPerRow, Status* status)
{
    auto refuse = [&](Status s) -> PixelBufferRef {
        if (fd >= 0)
            close(fd);
        setStatus(status, s);
        return nullptr;
    };
    if (fd < 0 || width < 1 || height < 1 || width > 16384 || height > 16384 || bytesPerRow < width * 4)
        return refuse(Status::InvalidArgument);
    const int seals = fcntl(fd, F_GET_SEALS);
    if (seals < 0 || !(seals & F_SEAL_SHRINK))
        return refuse(Status::Refused);
    struct stat st {};
    const uint64_t need = uint64_t(bytesPerRow) * uint64_t(height);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) < need)
        return refuse(Status::InvalidArgument);
    void* base = mmap(nullptr, size_t(need), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED) {
        // A peer may have sealed it against writing: map it read-only then.
        base = mmap(nullptr, size_t(need), PROT_READ, MAP_SHARED, fd, 0);
        if (base == MAP_FAILED)
            return refuse(Status::NoMemory);
    }
    setStatus(status, Status::Ok);
    return PixelBufferRef(new PixelBuffer(fd, static_cast<uint8_t*>(base), size_t(need), width, height, bytesPerRow));
}

uint8_t* PixelBuffer::lock(bool)
{
    locks_.fetch_add(1);
    return base_;
}

void PixelBuffer::unlock()
{
    int n = locks_.load();
    while (n > 0 && !locks_.compare_exchange_weak(n, n - 1)) {
    }
}

struct PixelBufferPool::Shared {
    Mutex mutex;
    std::vector<std::unique_ptr<PixelBuffer>> free VN_GUARDED_BY(mutex);
    int outstanding VN_GUARDED_BY(mutex) = 0;
    int allocated VN_GUARDED_BY(mutex) = 0;
};

PixelBufferPool::PixelBufferPool(int32_t w, int32_t h) : width_(w), height_(h), shared_(std::make_shared<Shared>()) {}
PixelBufferPool::~PixelBufferPool() = default;

std::shared_ptr<PixelBufferPool> PixelBufferPool::create(int32_t width, int32_t height, Status* status)
{
    if (width < 1 || height < 1 || width > 16384 || height > 16384) {
        setStatus(status, Status::InvalidArgument);
        return nullptr;
    }
    setStatus(status, Status::Ok);
    return std::shared_ptr<PixelBufferPool>(new PixelBufferPool(width, height));
}

PixelBufferRef PixelBufferPool::createPixelBuffer(int threshold, Status* status)
{
    std::unique_ptr<PixelBuffer> buffer;
    {
        LockGuard<Mutex> lock(shared_->mutex);
        if (threshold > 0 && shared_->outstanding >= threshold) {
            setStatus(status, Status::WouldExceed);
            return nullptr;
        }
        if (!shared_->free.empty()) {
            buffer = std::move(shared_->free.back());
            shared_->free.pop_back();
        }
        ++shared_->outstanding;
    }
    if (!buffer) {
        Status s = Status::Ok;
        buffer = PixelBuffer::make(width_, height_, &s);
        LockGuard<Mutex> lock(shared_->mutex);
        if (!buffer) {
            --shared_->outstanding;
            setStatus(status, s);
            return nullptr;
        }
        ++shared_->allocated;
    }
    std::weak_ptr<Shared> weak = shared_;
    setStatus(status, Status::Ok);
    return PixelBufferRef(buffer.release(), [weak](PixelBuffer* b) {
        if (auto s = weak.lock()) {
            LockGuard<Mutex> lock(s->mutex);
            --s->outstanding;
            s->free.emplace_back(b);
            return;
        }
        delete b;
    });
}

int PixelBufferPool::outstanding() const
{
    LockGuard<Mutex> lock(shared_->mutex);
    return shared_->outstanding;
}

int PixelBufferPool::allocated() const
{
    LockGuard<Mutex> lock(shared_->mutex);
    return shared_->allocated;
}

Status makeSampleBuffer(const PixelBufferRef& image, const FormatDescription& format, uint64_t presentationNs,
                        SampleBuffer* out)
{
    if (!image || !out || format.pixelFormat != image->pixelFormat() || format.width != image->width() ||
        format.height != image->height())
        return Status::InvalidArgument;
    out->image = image;
    out->format = format;
    out->timing = {presentationNs, true};
    out->sequence = 0;
    return Status::Ok;
}

}  // namespace vn::vcam
