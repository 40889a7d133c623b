// The message senders of the alarm actions, one class per channel.
#pragma once

#include "VxBpMsg.h"
#include "VxEmailMsg.h"
#include "VxNetMsg.h"
#include "VxSMSMsg.h"
#include "VxSoundMsg.h"
