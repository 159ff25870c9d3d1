/*
 * Describes the stored form of the wind block once, as templates that serve every transfer kind.
 * SpeedTreeWindParams::Transfer is the entry point; it enters the nested parameter record, which
 * in turn enters two branch levels and two leaf groups, and it ends with the option flags. The
 * helpers Curve, Record and Flag hide what differs between kinds, so the record functions are
 * plain lists of fields. The order of calls in those lists is the order of the stream and has to
 * follow the struct declarations. Nothing here keeps state between calls.
 */
#pragma once

// The transfer functions of the tree wind parameter block, for the classes that store one. Every
// float is a "float" node of 4 bytes and every flag a "bool" node of 1 byte, with no alignment: the
// stream is the block's 1376 bytes. The checked read enters the records by field name alone, whatever
// type name the file gives them, and keeps a flag's stored byte as it is.
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindParams.h"

#include <cstdint>
#include <type_traits>

namespace WindParamsTransfer
{
// Joins string literals at compile time, so the prefix has to be a literal and not a variable.
// "Oscillation3" gives "Oscillation3_0" to "Oscillation3_9".
#define VORLA_WIND_CURVE_NAMES(prefix)                                                                                 \
    {                                                                                                                  \
        prefix "_0", prefix "_1", prefix "_2", prefix "_3", prefix "_4", prefix "_5", prefix "_6", prefix "_7",        \
            prefix "_8", prefix "_9"                                                                                   \
    }

using CurveNames = const char* const[kWindCurveSamples];

// Stores a curve as ten separately named floats and not as an array node. The array references fix
// both lengths at ten, so a curve of another size does not compile.
template <class TransferT>
void Curve(TransferT& transfer, float (&values)[kWindCurveSamples], const CurveNames& names)
{
    for (int i = 0; i < kWindCurveSamples; ++i)
    {
        transfer.Transfer(values[i], names[i]);
    }
}

// True when the record was there to read (always, for every kind but the checked read).
template <class TransferT, class RecordT>
bool Record(TransferT& transfer, RecordT& record, const char* name)
{
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // No converter is asked for, as a record is read through its own fields. Any result other
        // than kNotFound counts as present.
        if (transfer.BeginField(name, RecordT::GetTypeString(), nullptr, true) == SafeReadTransfer::kNotFound)
        {
            // Leaves without EndField, since no field was entered. The record keeps the values it
            // held before the read, such as the defaults.
            return false;
        }
        record.Transfer(transfer);
        // Pairs with the successful BeginField above, so the next field is looked up in the parent
        // record again.
        transfer.EndField();
    }
    else
    {
        // The other kinds handle the nested record through their general Transfer, which needs no
        // look-up result here.
        transfer.Transfer(record, name);
    }
    return true;
}

// Moves one option flag, which is a uint8_t in memory but a "bool" in the stored description. The
// type tree and the checked read need branches of their own because the type name matters there;
// other kinds only move the byte.
template <class TransferT>
void Flag(TransferT& transfer, uint8_t& byte, const char* name)
{
    const char* const boolName = SerializeTypeName<bool>();
    if constexpr (std::is_same_v<TransferT, TypeTreeTransfer>)
    {
        // The node is built by hand to give it the bool type name in place of the byte's own.
        transfer.BeginField(name, boolName, &byte, 0);
        // The size is stated explicitly, as no value transfer runs inside this node.
        transfer.SetCurrentByteSize(1);
        transfer.EndField();
    }
    else if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        ConversionFunction converter = nullptr;
        const int found = transfer.BeginField(name, boolName, &converter, false);
        if (found == SafeReadTransfer::kNotFound)
        {
            // A file without this flag leaves the byte as it was.
            return;
        }
        if (found > 0)
        {
            // Read raw and not through a bool, so a stored 2 stays 2.
            transfer.ReadBytesAt(transfer.GetCurrentPosition(), &byte, 1);
        }
        else if (converter != nullptr)
        {
            // Reached when the stored type is not a direct match but can be converted. The result
            // passes through a bool, so here the byte can only become 0 or 1.
            bool value = byte != 0;
            // A failed conversion leaves the byte untouched.
            if (converter(&value, transfer))
            {
                byte = value ? 1 : 0;
            }
        }
        // Closes the field on every path that entered it, including a mismatch without a
        // converter, where the byte keeps its value.
        transfer.EndField();
    }
    else
    {
        // One byte in every stream kind, never swapped, never turned into 0 or 1.
        transfer.Transfer(byte, name);
    }
}
} // namespace WindParamsTransfer

// Moves 33 floats, the record's 132 bytes: three curves of ten, then three single values.
template <class TransferT>
void SpeedTreeBranchWindLevel::Transfer(TransferT& transfer)
{
    // The name tables are static constexpr, so they are built once per transfer kind and not on
    // each call.
    static constexpr WindParamsTransfer::CurveNames kDistance = VORLA_WIND_CURVE_NAMES("m_afDistance");
    static constexpr WindParamsTransfer::CurveNames kAdherence = VORLA_WIND_CURVE_NAMES("m_afDirectionAdherence");
    static constexpr WindParamsTransfer::CurveNames kWhip = VORLA_WIND_CURVE_NAMES("m_afWhip");
    WindParamsTransfer::Curve(transfer, m_afDistance, kDistance);
    WindParamsTransfer::Curve(transfer, m_afDirectionAdherence, kAdherence);
    WindParamsTransfer::Curve(transfer, m_afWhip, kWhip);
    transfer.Transfer(m_fTurbulence, "m_fTurbulence");
    transfer.Transfer(m_fTwitch, "m_fTwitch");
    transfer.Transfer(m_fTwitchFreqScale, "m_fTwitchFreqScale");
}

// Moves 56 floats, the record's 224 bytes. Both leaf groups go through this function and are told
// apart only by the field name of the enclosing record.
template <class TransferT>
void SpeedTreeWindGroup::Transfer(TransferT& transfer)
{
    static constexpr WindParamsTransfer::CurveNames kRipple = VORLA_WIND_CURVE_NAMES("m_afRippleDistance");
    static constexpr WindParamsTransfer::CurveNames kFlip = VORLA_WIND_CURVE_NAMES("m_afTumbleFlip");
    static constexpr WindParamsTransfer::CurveNames kTwist = VORLA_WIND_CURVE_NAMES("m_afTumbleTwist");
    static constexpr WindParamsTransfer::CurveNames kAdherence = VORLA_WIND_CURVE_NAMES("m_afTumbleDirectionAdherence");
    static constexpr WindParamsTransfer::CurveNames kThrow = VORLA_WIND_CURVE_NAMES("m_afTwitchThrow");
    WindParamsTransfer::Curve(transfer, m_afRippleDistance, kRipple);
    WindParamsTransfer::Curve(transfer, m_afTumbleFlip, kFlip);
    WindParamsTransfer::Curve(transfer, m_afTumbleTwist, kTwist);
    WindParamsTransfer::Curve(transfer, m_afTumbleDirectionAdherence, kAdherence);
    WindParamsTransfer::Curve(transfer, m_afTwitchThrow, kThrow);
    // The five curves before this take 200 bytes, so in LeafGroup1, which starts at 768, this
    // value lies at 968, the offset used in the defaults table.
    transfer.Transfer(m_fTwitchSharpness, "m_fTwitchSharpness");
    transfer.Transfer(m_fRollMaxScale, "m_fRollMaxScale");
    transfer.Transfer(m_fRollMinScale, "m_fRollMinScale");
    transfer.Transfer(m_fRollSpeed, "m_fRollSpeed");
    transfer.Transfer(m_fRollSeparation, "m_fRollSeparation");
    transfer.Transfer(m_fLeewardScalar, "m_fLeewardScalar");
}

// Moves 333 floats, 1332 bytes, nested records included. A field added, dropped or moved here has
// to change in the struct and in the defaults table's offsets as well.
template <class TransferT>
void SpeedTreeWindSParams::Transfer(TransferT& transfer)
{
    // The stored names lack the member's "m_af" prefix, so they cannot be derived from the member
    // name.
    static constexpr WindParamsTransfer::CurveNames kOscillation[kWindOscillationRows] = {
        VORLA_WIND_CURVE_NAMES("Oscillation0"), VORLA_WIND_CURVE_NAMES("Oscillation1"),
        VORLA_WIND_CURVE_NAMES("Oscillation2"), VORLA_WIND_CURVE_NAMES("Oscillation3"),
        VORLA_WIND_CURVE_NAMES("Oscillation4"), VORLA_WIND_CURVE_NAMES("Oscillation5"),
        VORLA_WIND_CURVE_NAMES("Oscillation6"), VORLA_WIND_CURVE_NAMES("Oscillation7"),
        VORLA_WIND_CURVE_NAMES("Oscillation8"), VORLA_WIND_CURVE_NAMES("Oscillation9"),
    };
    static constexpr WindParamsTransfer::CurveNames kGlobalDistance = VORLA_WIND_CURVE_NAMES("m_afGlobalDistance");
    static constexpr WindParamsTransfer::CurveNames kGlobalAdherence =
        VORLA_WIND_CURVE_NAMES("m_afGlobalDirectionAdherence");
    static constexpr WindParamsTransfer::CurveNames kFrondDistance = VORLA_WIND_CURVE_NAMES("m_afFrondRippleDistance");
    transfer.Transfer(m_fStrengthResponse, "m_fStrengthResponse");
    transfer.Transfer(m_fDirectionResponse, "m_fDirectionResponse");
    transfer.Transfer(m_fAnchorOffset, "m_fAnchorOffset");
    transfer.Transfer(m_fAnchorDistanceScale, "m_fAnchorDistanceScale");
    // Goes row by row, matching the array in memory. Row 3, sample 2 is "Oscillation3_2" at byte
    // 16 + 4 * 32 = 144.
    for (int row = 0; row < kWindOscillationRows; ++row)
    {
        WindParamsTransfer::Curve(transfer, m_afOscillation[row], kOscillation[row]);
    }
    transfer.Transfer(m_fGlobalHeight, "m_fGlobalHeight");
    transfer.Transfer(m_fGlobalHeightExponent, "m_fGlobalHeightExponent");
    WindParamsTransfer::Curve(transfer, m_afGlobalDistance, kGlobalDistance);
    WindParamsTransfer::Curve(transfer, m_afGlobalDirectionAdherence, kGlobalAdherence);
    // The results of these four calls are ignored on purpose of the format: an absent record keeps
    // its values and the fields after it are still read.
    WindParamsTransfer::Record(transfer, BranchLevel1, "BranchLevel1");
    WindParamsTransfer::Record(transfer, BranchLevel2, "BranchLevel2");
    WindParamsTransfer::Record(transfer, LeafGroup1, "LeafGroup1");
    WindParamsTransfer::Record(transfer, LeafGroup2, "LeafGroup2");
    WindParamsTransfer::Curve(transfer, m_afFrondRippleDistance, kFrondDistance);
    transfer.Transfer(m_fFrondRippleTile, "m_fFrondRippleTile");
    transfer.Transfer(m_fFrondRippleLightingScalar, "m_fFrondRippleLightingScalar");
    transfer.Transfer(m_fRollingNoiseSize, "m_fRollingNoiseSize");
    transfer.Transfer(m_fRollingNoiseTwist, "m_fRollingNoiseTwist");
    transfer.Transfer(m_fRollingNoiseTurbulence, "m_fRollingNoiseTurbulence");
    transfer.Transfer(m_fRollingNoisePeriod, "m_fRollingNoisePeriod");
    transfer.Transfer(m_fRollingNoiseSpeed, "m_fRollingNoiseSpeed");
    transfer.Transfer(m_fRollingBranchFieldMin, "m_fRollingBranchFieldMin");
    transfer.Transfer(m_fRollingBranchLightingAdjust, "m_fRollingBranchLightingAdjust");
    transfer.Transfer(m_fRollingBranchVerticalOffset, "m_fRollingBranchVerticalOffset");
    transfer.Transfer(m_fRollingLeafRippleMin, "m_fRollingLeafRippleMin");
    transfer.Transfer(m_fRollingLeafTumbleMin, "m_fRollingLeafTumbleMin");
    // Lies at byte 1304, which has no entry in the defaults table, so it defaults to 0 unlike the
    // gust values after it.
    transfer.Transfer(m_fGustFrequency, "m_fGustFrequency");
    transfer.Transfer(m_fGustStrengthMin, "m_fGustStrengthMin");
    transfer.Transfer(m_fGustStrengthMax, "m_fGustStrengthMax");
    transfer.Transfer(m_fGustDurationMin, "m_fGustDurationMin");
    transfer.Transfer(m_fGustDurationMax, "m_fGustDurationMax");
    transfer.Transfer(m_fGustRiseScalar, "m_fGustRiseScalar");
    transfer.Transfer(m_fGustFallScalar, "m_fGustFallScalar");
}

// Moves the whole block: 1332 bytes of parameters, four floats, then 28 flag bytes from 1348 to
// 1375.
template <class TransferT>
void SpeedTreeWindParams::Transfer(TransferT& transfer)
{
    WindParamsTransfer::Record(transfer, m_sParams, "m_sParams");
    // The anchor is stored as three single floats with the index joined to the name, without the
    // underscore that curve samples have.
    transfer.Transfer(BranchWindAnchor[0], "BranchWindAnchor0");
    transfer.Transfer(BranchWindAnchor[1], "BranchWindAnchor1");
    transfer.Transfer(BranchWindAnchor[2], "BranchWindAnchor2");
    transfer.Transfer(m_fMaxBranchLevel1Length, "m_fMaxBranchLevel1Length");
    const std::span<const char* const> names = GetWindOptionNames();
    for (int i = 0; i < kWindOptionCount; ++i)
    {
        // Name and byte share the index, so the name table and SpeedTreeWindOption must keep the
        // same order.
        WindParamsTransfer::Flag(transfer, m_abOptions[i], names[i]);
    }
}
