// A submission that the compiler never finishes reading, whose memory grows
// by gigabytes a minute.
#include "/dev/zero"
