#pragma once

#include <QString>

// `count` bytes from the system's cryptographically secure generator, each written as two
// lower-case hexadecimal digits, in draw order.
QString randomHex(int count);
