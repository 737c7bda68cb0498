/*
 * Renders into an in-memory buffer of 32-bit pixels that the visualizer port draws on, and writes
 * that buffer as PNG snapshots at times measured since the show began. Make builds the output and
 * fails when no port can be made over the buffer. FrameDrawn takes snapshots as frames come in,
 * and Finish adds a last one. After one failed write no further snapshots are taken.
 */
#include "OffscreenOutput.h"

#include <cstdio>

#include "PngSnapshot.h"

namespace zt::host {

Expected<std::unique_ptr<OffscreenOutput>>
OffscreenOutput::Make(int width, int height, std::optional<SnapshotPlan> snapshots,
                      Reporter& reporter) {
    std::unique_ptr<OffscreenOutput> output(
        new OffscreenOutput(width, height, std::move(snapshots), reporter));
    if (output->port_ == nullptr)
        return Failure{"cannot make a visualizer port of " + std::to_string(width) + "x" +
                       std::to_string(height) + " pixels"};
    return output;
}

OffscreenOutput::OffscreenOutput(int width, int height, std::optional<SnapshotPlan> snapshots,
                                 Reporter& reporter)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height), 0),
      snapshots_(std::move(snapshots)), reporter_(reporter) {
    Rect bounds = drawRect();
    // The port's rows are width*4 bytes, one uint32_t per pixel, pointing into pixels_, so pixels_
    // must keep its size while the port lives.
    port_ = NewPortOnPixels(reinterpret_cast<Ptr>(pixels_.data()), SInt32(width) * 4, &bounds);
}

OffscreenOutput::~OffscreenOutput() {
    DisposePortOnPixels(port_);
}

Rect OffscreenOutput::drawRect() const {
    // Rect holds top, left, bottom and right, so this spans the whole buffer.
    return Rect{0, 0, SInt16(height_), SInt16(width_)};
}

void OffscreenOutput::FrameDrawn(std::chrono::microseconds sinceShow) {
    if (!snapshots_ || !healthy_ || sinceShow < nextSnapshot_) return;
    Snapshot(sinceShow);
    // Keep to the plan's times; after a stall, go on from now rather than catch up.
    nextSnapshot_ += snapshots_->every;
    // For example, with every = 1 s, nextSnapshot_ = 3 s and a frame at 5.2 s, next becomes 4 s;
    // that is still past, so it moves to 6.2 s.
    if (nextSnapshot_ <= sinceShow) nextSnapshot_ = sinceShow + snapshots_->every;
}

void OffscreenOutput::Finish(std::chrono::microseconds sinceShow) {
    // The final snapshot is skipped when the last one was already taken at this same time.
    if (!snapshots_ || !healthy_ || lastSnapshot_ == sinceShow) return;
    Snapshot(sinceShow);
}

void OffscreenOutput::Snapshot(std::chrono::microseconds sinceShow) {
    char name[64];
    std::snprintf(name, sizeof name, "snapshot-%04d-at-%.3fs.png", snapshotCount_ + 1,
                  double(sinceShow.count()) / 1e6);
    Expected<void> written =
        WritePng(snapshots_->folder / name, reinterpret_cast<const uint8_t*>(pixels_.data()),
                 width_, height_, width_ * 4);
    if (!written) {
        reporter_.Error("cannot write a snapshot: " + written.error());
        healthy_ = false;
        return;
    }
    ++snapshotCount_;
    lastSnapshot_ = sinceShow;
}

} // namespace zt::host
