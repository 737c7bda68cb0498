#include "TextReader.h"

#include "MovieText.h"
#include "TextLoading.h"

#include <condition_variable>
#include <deque>
#include <new>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace zt::movies {

namespace {

std::atomic<unsigned> gSources{kTextFromTracks};
std::atomic<bool> gReadInBackground{false};

// Lowest CPU priority, and the lowest of the normal I/O class, for the calling thread only.
void LowerThisThreadsPriority() {
    pid_t thread = pid_t(::syscall(SYS_gettid));
    ::setpriority(PRIO_PROCESS, id_t(thread), 19);
    constexpr int kIoprioWhoProcess = 1, kIoprioClassBestEffort = 2, kIoprioClassShift = 13;
    ::syscall(SYS_ioprio_set, kIoprioWhoProcess, thread,
              (kIoprioClassBestEffort << kIoprioClassShift) | 7);
}

class Reader {
  public:
    ~Reader() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        stop_.store(true);
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void Add(const std::shared_ptr<MovieText>& text) {
        std::lock_guard lock(mutex_);
        if (text->queued.exchange(true)) return;
        queue_.push_back(text);
        ++total_;
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        wake_.notify_one();
    }

    // A queued movie left the count: read (done) or disposed (not counted at all).
    void Left(bool wasRead) {
        std::lock_guard lock(mutex_);
        if (wasRead) {
            ++done_;
            ++readSoFar_;
        } else if (total_ > 0)
            --total_;
        if (done_ >= total_) {
            done_ = total_ = 0;
            idle_.notify_all();
        }
    }

    std::optional<TextProgress> Progress() {
        std::lock_guard lock(mutex_);
        if (total_ == 0) return std::nullopt;
        return TextProgress{done_, total_};
    }

    unsigned ReadSoFar() {
        std::lock_guard lock(mutex_);
        return readSoFar_;
    }

    bool WaitIdle(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return idle_.wait_for(lock, timeout, [this] { return total_ == 0; });
    }

  private:
    void Run() {
        LowerThisThreadsPriority();
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
            if (quit_) return;
            std::shared_ptr<MovieText> text = queue_.front().lock();
            queue_.pop_front();
            if (text == nullptr || !text->queued.load()) continue; // disposed, or read by a search
            lock.unlock();
            text->Load(&stop_);
            text.reset();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::weak_ptr<MovieText>> queue_;
    unsigned done_ = 0;
    unsigned total_ = 0;
    unsigned readSoFar_ = 0;
    bool quit_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

Reader& TheReader() {
    static Reader reader; // joined at exit, before the process's other statics go
    return reader;
}

} // namespace

void SetTextOptions(const TextOptions& options) {
    gSources.store(options.sources & kTextFromAll);
    gReadInBackground.store(options.readInBackground);
}

TextOptions CurrentTextOptions() {
    return TextOptions{gSources.load(), gReadInBackground.load()};
}

std::optional<TextProgress> TextReadingProgress() {
    return TheReader().Progress();
}

unsigned TextMoviesReadSoFar() {
    return TheReader().ReadSoFar();
}

bool WaitForTextReading(std::chrono::milliseconds timeout) {
    return TheReader().WaitIdle(timeout);
}

void ReadTextInBackground(const std::shared_ptr<MovieText>& text) {
    TheReader().Add(text);
}

void ForgetTextOf(MovieText& text) {
    text.Abandon();
    if (text.queued.exchange(false)) TheReader().Left(false);
}

void CountTextRead(MovieText& text) {
    if (text.queued.exchange(false)) TheReader().Left(true);
}

const TrackText& MovieText::Track(size_t slot) {
    Load();
    return slot < tracks_.size() ? tracks_[slot] : none_;
}

// The text is read without holding the lock, so a search never waits for the
// low-priority reader (which, starved of CPU on a busy machine, would hold up
// the build behind it): when both read the same movie, the first to finish
// publishes, and the reader gives up as soon as it sees that.
void MovieText::Load(const std::atomic<bool>* stop) {
    if (loaded_.load(std::memory_order_acquire)) return;
    StopAsking giveUp;
    if (stop != nullptr)
        giveUp = [this, stop] {
            return stop->load(std::memory_order_relaxed) ||
                   abandoned_.load(std::memory_order_relaxed) ||
                   loaded_.load(std::memory_order_relaxed);
        };
    std::vector<TrackText> tracks;
    try {
        if (giveUp && giveUp()) return;
        if (auto read = LoadTextTracks(path_, slots_, giveUp))
            tracks = std::move(*read);
        else if (giveUp && giveUp())
            return; // given up: a later search reads it
    } catch (const std::bad_alloc&) {
        tracks.clear(); // memory is short: this movie's text stays unsearchable
    }
    {
        std::lock_guard lock(mutex_);
        if (loaded_.load(std::memory_order_relaxed)) return; // another reader published first
        tracks_ = std::move(tracks);
        loaded_.store(true, std::memory_order_release);
    }
    CountTextRead(*this);
}

} // namespace zt::movies
