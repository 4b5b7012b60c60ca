#pragma once
// The burst rule both chats share: a message sent less than CheckSpamTimes after the previous
// one joins its burst; the one that brings the burst to MessengerLimitOnTime still goes out but
// blocks sending for WaitTimeToCountinueSendMessenger seconds.
namespace rl {

struct ChatSpamGuard {
    // Scene values.
    int MessengerLimitOnTime = 4;
    float CheckSpamTimes = 1.5f;
    float WaitTimeToCountinueSendMessenger = 6.f;

    float currentCheckSpamTime = 0.f;
    int currentMessengerSendOnTime = 0;
    bool canSendMess = true;

    void Reset() {
        currentCheckSpamTime = 0.f;
        currentMessengerSendOnTime = 0;
        canSendMess = true;
    }
    void Tick(float deltaTime) { currentCheckSpamTime += deltaTime; }
    // Counts a message just sent; true when it starts a block (the caller times its end).
    bool CountSent() {
        if (currentCheckSpamTime < CheckSpamTimes) ++currentMessengerSendOnTime;
        else currentMessengerSendOnTime = 0;
        currentCheckSpamTime = 0.f;
        if (currentMessengerSendOnTime < MessengerLimitOnTime) return false;
        canSendMess = false;
        return true;
    }
    void EndBlock() {
        canSendMess = true;
        currentMessengerSendOnTime = 0;
    }
};

}  // namespace rl
