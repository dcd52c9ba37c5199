#include "swf/player.h"

namespace fw::swf {

const DisplayList& DisplayObject::children() const {
    static const DisplayList empty;
    return state ? state->displayList : empty;
}

struct Player::Impl {
    TimelineState root;
};

Player::Player(std::shared_ptr<const Movie> movie) : movie_(std::move(movie)), impl_(std::make_unique<Impl>()) {
    impl_->root.timeline = &movie_->root;
}
Player::~Player() = default;
Player::Player(Player&&) noexcept = default;
Player& Player::operator=(Player&&) noexcept = default;

int Player::frameCount() const { return movie_->root.frameCount(); }
double Player::frameRate() const { return movie_->frameRate(); }
Rect Player::stageRect() const { return movie_->frameSize; }
Rgba Player::backgroundColor() const { return movie_->backgroundColor; }
int Player::currentFrame() const { return impl_->root.currentFrame; }
bool Player::isPlaying() const { return impl_->root.playing; }
void Player::play() { impl_->root.playing = true; }
void Player::stop() { impl_->root.playing = false; }
void Player::tick() { ++ticks_; }
void Player::gotoFrame(int) {}
int Player::findLabel(std::string_view label) const { return movie_->root.findLabel(label); }
const DisplayList& Player::displayList() const { return impl_->root.displayList; }
const TimelineState& Player::rootState() const { return impl_->root; }

} // namespace fw::swf
