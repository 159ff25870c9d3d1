#pragma once

#include "Runtime/Serialize/TransferPrimitives.h"

// The six transfer routines of a blob record whose templated Transfer member is defined in its
// source file: `VORLA_BLOB_RECORD_TRANSFERS(extern, Record)` in the header declares them,
// `VORLA_BLOB_RECORD_TRANSFERS(, Record)` in the source instantiates them.
#define VORLA_BLOB_RECORD_TRANSFERS(Prefix, Record)                                                                    \
    Prefix template void Record::Transfer(TypeTreeTransfer&);                                                          \
    Prefix template void Record::Transfer(BinaryWriteTransfer&);                                                       \
    Prefix template void Record::Transfer(BinaryReadTransfer&);                                                        \
    Prefix template void Record::Transfer(SwappedReadTransfer&);                                                       \
    Prefix template void Record::Transfer(SafeReadTransfer&);                                                          \
    Prefix template void Record::Transfer(RemapTransfer&)
