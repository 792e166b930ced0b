#pragma once

// Every domain record of the client, for code that needs several groups at once.

#include "records/ConversationRecords.h"
#include "records/JsonReader.h"
#include "records/MessageRecords.h"
#include "records/NotificationRecords.h"
#include "records/PageRecords.h"
#include "records/ServerRecords.h"
#include "records/UserRecords.h"
#include "records/ViewRecords.h"
#include "records/VoiceRecords.h"
