#pragma once

// Byte order conversion between the machine and big- or little-endian data,
// and the packing of a 24-bit integer into four six-bit values (sixtets).
// Swap_Init must run once before any of these is called.
namespace vesk {

short BigShort(short l);
short LittleShort(short l);
int BigLong(int l);
int LittleLong(int l);
float BigFloat(float l);
float LittleFloat(float l);
// Converts count elements of elsize bytes in place between big-endian and machine order.
void RevBytes(void *bp, int elsize, int elcount);
void SixtetsForInt(unsigned char *out, int src);
int IntForSixtets(const unsigned char *in);

void Swap_Init();

// The implementations the dispatch pointers choose from.
short ShortSwap(short l);
short ShortNoSwap(short l);
int LongSwap(int l);
int LongNoSwap(int l);
float FloatSwap(float f);
float FloatNoSwap(float f);
void RevBytesSwap(void *bp, int elsize, int elcount);
void RevBytesNoSwap(void *bp, int elsize, int elcount);
void SixtetsForIntLittle(unsigned char *out, int src);
void SixtetsForIntBig(unsigned char *out, int src);
int IntForSixtetsLittle(const unsigned char *in);
int IntForSixtetsBig(const unsigned char *in);

} // namespace vesk
