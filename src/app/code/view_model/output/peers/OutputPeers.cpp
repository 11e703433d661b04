#include "OutputPeers.h"
