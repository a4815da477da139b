/*
 * Accessors for the six archive list descriptions, each built once and shared by const reference.
 */
#pragma once

#include "ArchiveKind.h"

namespace tevaro::ArchiveKinds {

const ArchiveListKind &customers();
const ArchiveListKind &suppliers();
const ArchiveListKind &warehouses();
const ArchiveListKind &staff();
const ArchiveListKind &goods();
const ArchiveListKind &members();
QList<const ArchiveListKind *> all();

} // namespace tevaro::ArchiveKinds
