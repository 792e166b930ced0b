#pragma once

#include "stores/Store.h"

#include <optional>

namespace corvane {

// A store holding one request of a view, or none. Opening another replaces it.
template<class Value>
struct SingleValueState
{
    std::optional<Value> value;

    friend bool operator==(const SingleValueState &, const SingleValueState &) = default;
};

template<class Value>
class SingleValueStore : public Store<SingleValueState<Value>>
{
public:
    void open(const Value &value)
    {
        this->update([&](SingleValueState<Value> &s) { return assign(s.value, value); });
    }
    void close()
    {
        this->update([](SingleValueState<Value> &s) { return assign(s.value, std::nullopt); });
    }
    const std::optional<Value> &value() const { return this->state().value; }
};

struct AnchorRect
{
    double top = 0;
    double left = 0;
    double right = 0;

    friend bool operator==(const AnchorRect &, const AnchorRect &) = default;
};

// A member pop-out beside the element that was pressed.
struct PopoutRequest
{
    QString serverId;
    QString userId;
    AnchorRect anchorRect;
    QString source; // "member-list", "message-author" or "message-mention"

    friend bool operator==(const PopoutRequest &, const PopoutRequest &) = default;
};

struct ProfileRequest
{
    QString userId;
    std::optional<QString> serverId;

    friend bool operator==(const ProfileRequest &, const ProfileRequest &) = default;
};

// A link waiting for the user to confirm opening it.
struct PendingLink
{
    QString title;
    QString url;
    QString host;

    friend bool operator==(const PendingLink &, const PendingLink &) = default;
};

class PopoutStore : public SingleValueStore<PopoutRequest>
{
public:
    const std::optional<PopoutRequest> &popout() const { return value(); }
    void openPopout(const PopoutRequest &request) { open(request); }
    void closePopout() { close(); }
};

class ProfileStore : public SingleValueStore<ProfileRequest>
{
public:
    const std::optional<ProfileRequest> &profile() const { return value(); }
    void openProfile(const ProfileRequest &request) { open(request); }
    void closeProfile() { close(); }
};

class LinkOpenStore : public SingleValueStore<PendingLink>
{
public:
    const std::optional<PendingLink> &pendingLink() const { return value(); }
    void requestLinkOpen(const PendingLink &link) { open(link); }
    void clearPendingLink() { close(); }
};

} // namespace corvane
