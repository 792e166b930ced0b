#pragma once

#include "records/UserRecords.h"

namespace corvane::social {

// What the social panels ask of the main view: open the direct message with a person (their
// conversation, or a draft the first message creates). The main view's navigator answers it,
// so this library never reaches into the shell.
class SocialNavigation
{
public:
    virtual ~SocialNavigation() = default;
    virtual void openDirectMessage(const DirectContact &person) = 0;
};

} // namespace corvane::social
