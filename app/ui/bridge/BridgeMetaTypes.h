#pragma once
// The component records that the controllers' signals carry by value.
#include <QMetaType>

#include "components/ConverterEvents.h"

Q_DECLARE_METATYPE(vek::TProgressInfo)
Q_DECLARE_METATYPE(vek::TTerminateInfo)
