#pragma once

#include <QString>

// A token count as the cards show it: "2.5B", "1.2M", "12K", or the plain number below 1,000.
// The unit follows the unrounded count, so 999,999 reads "1000K".
QString formatTokenCount(qint64 count);
