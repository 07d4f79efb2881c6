#include "writer/OutputFile.h"
