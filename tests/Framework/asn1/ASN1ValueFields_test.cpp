/*
 * Table tests for the ASN.1 value fields: each case encodes a bound value with EncodeExact and
 * compares the bytes, then decodes the same bytes with DecodeExact and checks both the byte count
 * taken and the value. A field writes straight into the caller's variable it was built on (int,
 * long long, string, or buffer pointer and size), so each test overwrites that variable before
 * decoding to prove the decode set it. A failed decode returns 0 and must leave the variable
 * untouched. Units and SameUnits build and compare strings unit by unit, so surrogate halves are
 * checked exactly.
 */
#include "Framework/asn1/ASN1ValueFields.h"

#include "ASN1TestBytes.h"
#include "KorvelCommon/KorvelString.h"

#include <climits>

namespace
{
struct sINTCASE
{
    int iValue;
    const char* pBytes;
};

// Each entry is a count byte, then the value big-endian in two's complement in the fewest bytes:
// 128 needs "02 00 80", because a lone 80 would read as negative.
const sINTCASE kIntTable[] = {
    {0, "01 00"},
    {127, "01 7F"},
    {128, "02 00 80"},
    {-1, "01 FF"},
    {-128, "01 80"},
    {-129, "02 FF 7F"},
    {32767, "02 7F FF"},
    {32768, "03 00 80 00"},
    {-8388609, "04 FF 7F FF FF"},
    {INT_MAX, "04 7F FF FF FF"},
    {INT_MIN, "04 80 00 00 00"},
};

CKorvelString Units(std::initializer_list<unsigned short> aUnits)
{
    CKorvelString str;
    std::vector<unsigned short> aCopy(aUnits);
    // Set is given a zero-terminated buffer.
    aCopy.push_back(0);
    str.Set(aCopy.data());
    return str;
}

// Compares raw 16-bit units, so a surrogate pair must come back as the same two units.
bool SameUnits(const CKorvelString& a, const CKorvelString& b)
{
    if (a.GetLength() != b.GetLength())
        return false;
    for (int i = 0; i < a.GetLength(); ++i)
        if (a.GetBuffer()[i] != b.GetBuffer()[i])
            return false;
    return true;
}
} // namespace

TEST(CASN1_IntField, TableEncodesAndDecodes)
{
    for (const sINTCASE& c : kIntTable)
    {
        int iValue = c.iValue;
        CASN1_IntField field(iValue);
        EXPECT_EQ(EncodeExact(field), Hex(c.pBytes)) << c.iValue;
        // The field is bound to iValue, so this marker must be overwritten by the decode.
        iValue = 12345;
        EXPECT_EQ(DecodeExact(field, Hex(c.pBytes)), Hex(c.pBytes).size());
        EXPECT_EQ(iValue, c.iValue);
    }
}

TEST(CASN1_LongIntField, TableEncodesAndDecodes)
{
    // Non-negative values are minimal and read unsigned; negative ones take eight bytes.
    const struct
    {
        long long llValue;
        const char* pBytes;
    } aCases[] = {{0, "01 00"},
                  {255, "02 00 FF"},
                  {1LL << 32, "05 01 00 00 00 00"},
                  {LLONG_MAX, "08 7F FF FF FF FF FF FF FF"},
                  {-5, "08 FF FF FF FF FF FF FF FB"}};
    for (const auto& c : aCases)
    {
        long long llValue = c.llValue;
        CASN1_LongIntField field(llValue);
        EXPECT_EQ(EncodeExact(field), Hex(c.pBytes)) << c.llValue;
        llValue = 12345;
        EXPECT_EQ(DecodeExact(field, Hex(c.pBytes)), Hex(c.pBytes).size());
        EXPECT_EQ(llValue, c.llValue);
    }
    long long llValue = 0;
    CASN1_LongIntField field(llValue);
    // Two bytes with the top bit set read as 65535 here, whereas the int field reads FF 7F as
    // -129.
    EXPECT_EQ(DecodeExact(field, Hex("02 FF FF")), 3u);
    EXPECT_EQ(llValue, 65535);
}

// Integers of too many bytes and cut input fail and leave the value alone; an empty
// content reads as 0 and takes the count byte only.
TEST(CASN1_IntField, ReadersRejectLongCountsAndCutInput)
{
    int iValue = 77;
    CASN1_IntField field(iValue);
    // A five-byte count, an FF count, a count of 2 with one byte after it, and no input at all.
    for (const char* pText : {"05 00 00 00 00 01", "FF 01 02", "02 01", ""})
        EXPECT_EQ(DecodeExact(field, Hex(pText)), 0u) << pText;
    EXPECT_EQ(iValue, 77);
    EXPECT_EQ(DecodeExact(field, Hex("00")), 1u);
    EXPECT_EQ(iValue, 0);

    long long llValue = 9;
    CASN1_LongIntField longField(llValue);
    // Nine content bytes are more than a long long holds.
    EXPECT_EQ(DecodeExact(longField, Hex("09 00 00 00 00 00 00 00 00 01")), 0u);
    EXPECT_EQ(DecodeExact(longField, Hex("03 01 02")), 0u);
    EXPECT_EQ(llValue, 9);
}

TEST(CASN1_StringField, EncodesEachUnitAsUtf8)
{
    const struct
    {
        CKorvelString strText;
        const char* pBytes;
    } aCases[] = {{CKorvelString(L"abc"), "03 61 62 63"},
                  {Units({0x00E9}), "02 C3 A9"},
                  // The last two-byte unit and the first three-byte one.
                  {Units({0x07FF}), "02 DF BF"},
                  {Units({0x0800}), "03 E0 A0 80"},
                  {Units({0x20AC}), "03 E2 82 AC"},
                  {CKorvelString(), "00"},
                  // U+1F600 is held as the surrogate pair D83D DE00; each half goes out as
                  // three bytes and comes back, so emoji survive between two clients.
                  {Units({'h', 'i', 0xD83D, 0xDE00}), "08 68 69 ED A0 BD ED B8 80"}};
    for (const auto& c : aCases)
    {
        CASN1_StringField out(c.strText);
        EXPECT_EQ(EncodeExact(out), Hex(c.pBytes));
        // Starting from "old" proves the decode replaces the text rather than appending to it.
        CKorvelString strBack(L"old");
        CASN1_StringField in(strBack);
        EXPECT_EQ(DecodeExact(in, Hex(c.pBytes)), Hex(c.pBytes).size());
        EXPECT_TRUE(SameUnits(strBack, c.strText)) << c.pBytes;
    }
}

TEST(CASN1_StringField, ReaderRejectsLengthBeyondInput)
{
    CKorvelString strText(L"keep");
    CASN1_StringField field(strText);
    EXPECT_EQ(DecodeExact(field, Hex("05 61 62")), 0u);
    // One past what follows the length byte, though not past the whole input.
    EXPECT_EQ(DecodeExact(field, Hex("03 61 62")), 0u);
    // Longer length forms whose value cannot fit the input are refused as well; strText keeps
    // "keep" through all four.
    EXPECT_EQ(DecodeExact(field, Hex("84 80 00 00 00 61")), 0u);
    EXPECT_EQ(DecodeExact(field, Hex("86 00 00 00 00 00 01 61")), 0u);
    EXPECT_TRUE(SameUnits(strText, CKorvelString(L"keep")));
    // A three-byte sequence cut by the field's end reads nothing beyond it.
    EXPECT_EQ(DecodeExact(field, Hex("02 61 E2")), 3u);
}

TEST(CASN1_StringField, WriteOnlyTextCannotBeDecodedInto)
{
    const CKorvelString strFixed(L"fixed");
    // Bound to a const string, the field can only encode; decoding into it fails with 0.
    CASN1_StringField field(strFixed);
    EXPECT_EQ(EncodeExact(field), Hex("05 66 69 78 65 64"));
    EXPECT_EQ(DecodeExact(field, Hex("01 61")), 0u);
}

TEST(CASN1_ByteArrayField, EncodesBytesAndZerosForMissingData)
{
    unsigned char aData[3] = {1, 2, 3};
    unsigned char* pData = aData;
    int iSize = 3;
    CASN1_ByteArrayField field(&pData, iSize);
    EXPECT_EQ(EncodeExact(field), Hex("03 01 02 03"));
    pData = nullptr;
    // A null data pointer still encodes iSize bytes, each written as zero.
    EXPECT_EQ(EncodeExact(field), Hex("03 00 00 00"));
    iSize = -1;
    // A negative size encodes as an empty content, just the count byte.
    EXPECT_EQ(EncodeExact(field), Hex("00"));
}

TEST(CASN1_ByteArrayField, DecodeAllocatesOrFillsALargeEnoughBuffer)
{
    unsigned char* pData = nullptr;
    int iSize = 7;
    CASN1_ByteArrayField field(&pData, iSize);
    // A length beyond the input stores nothing.
    EXPECT_EQ(DecodeExact(field, Hex("04 01 02")), 0u);
    EXPECT_EQ(DecodeExact(field, Hex("84 7F FF FF FF 00")), 0u);
    EXPECT_EQ(pData, nullptr);
    EXPECT_EQ(iSize, 7);
    // With a null pointer the decode allocates the buffer (released with delete[] below) and sets
    // iSize to the length read, 3.
    EXPECT_EQ(DecodeExact(field, Hex("03 0A 0B 0C")), 4u);
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(Bytes(pData, pData + iSize), Hex("0A 0B 0C"));
    delete[] pData;

    unsigned char aDigest[4] = {0, 0, 0, 0};
    pData = aDigest;
    iSize = 4;
    // A buffer already there that is big enough is filled in place and iSize shrinks to the length
    // read.
    EXPECT_EQ(DecodeExact(field, Hex("02 AA BB")), 3u);
    EXPECT_EQ(iSize, 2);
    EXPECT_EQ(aDigest[0], 0xAA);
    iSize = 4;
    aDigest[0] = 0;
    // Five bytes don't fit four: all six input bytes are taken, but iSize becomes -1 and the
    // buffer stays untouched.
    EXPECT_EQ(DecodeExact(field, Hex("05 01 02 03 04 05")), 6u);
    EXPECT_EQ(iSize, -1);
    EXPECT_EQ(aDigest[0], 0);
}
