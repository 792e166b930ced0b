#pragma once

// Every domain record of the client, for code that needs several groups at once.

#include "ConversationRecords.h"
#include "JsonReader.h"
#include "MessageRecords.h"
#include "NotificationRecords.h"
#include "PageRecords.h"
#include "ServerRecords.h"
#include "UserRecords.h"
#include "ViewRecords.h"
#include "VoiceRecords.h"
