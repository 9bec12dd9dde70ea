// A submission that the compiler never finishes reading, whose memory grows
// by gigabytes a minute: an initialiser of 4^20 values, spelled by macros,
// which g++ and clang++ alike hold whole while they read it. (An #include of
// /dev/zero does that to g++ only: clang++ reads a device as an empty file.)
#define U0 1,
#define U1 U0 U0 U0 U0
#define U2 U1 U1 U1 U1
#define U3 U2 U2 U2 U2
#define U4 U3 U3 U3 U3
#define U5 U4 U4 U4 U4
#define U6 U5 U5 U5 U5
#define U7 U6 U6 U6 U6
#define U8 U7 U7 U7 U7
#define U9 U8 U8 U8 U8
#define U10 U9 U9 U9 U9
#define U11 U10 U10 U10 U10
#define U12 U11 U11 U11 U11
#define U13 U12 U12 U12 U12
#define U14 U13 U13 U13 U13
#define U15 U14 U14 U14 U14
#define U16 U15 U15 U15 U15
#define U17 U16 U16 U16 U16
#define U18 U17 U17 U17 U17
#define U19 U18 U18 U18 U18
#define U20 U19 U19 U19 U19
int valori[] = {U20};
