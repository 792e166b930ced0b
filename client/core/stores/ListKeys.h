/*
 * Keys messages by their own id and server members by user id; each reference points into the
 * record passed.
 */
#pragma once

#include "records/MessageRecords.h"
#include "records/ServerRecords.h"
#include "stores/KeyedList.h"

namespace corvane {

template<>
struct ListKey<Message>
{
    static const QString &of(const Message &m) { return m.id; }
};

template<>
struct ListKey<ServerMember>
{
    static const QString &of(const ServerMember &m) { return m.userId; }
};

} // namespace corvane
