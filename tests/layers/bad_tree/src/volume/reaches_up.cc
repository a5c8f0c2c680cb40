// A volume file that reaches up into the command line: the layer check must refuse it.
#include "core/error_codes.h"
#include "front/command_words.h"
