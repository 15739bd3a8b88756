/*
 * Dates count days from 1899-12-30 as day 0, split back into their parts, and are formatted from
 * patterns. Now() reads a clock that a test may replace.
 */
#include <gtest/gtest.h>

#include "platform/DataHora.h"

namespace {

TEST(DataHora, ContagemDeDiasEFormato)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30).dias, 0.0);
    // 1899-12-31 is day 1, so 1900-01-01 is day 2.
    EXPECT_EQ(EncodeDate(1900, 1, 1).dias, 2.0);
    // 2000-02-28 to 2000-02-29 to 2000-03-01 makes 2 days.
    EXPECT_EQ(EncodeDate(2000, 3, 1).dias - EncodeDate(2000, 2, 28).dias, 2.0); // 2000 is a leap year
    TDateTime t = EncodeDateTime({2026, 12, 16, 7, 5, 9, 0});
    EXPECT_EQ(FormatarDataHora("dd/mm/yyyy hh:nn:ss", t), "16/12/2026 07:05:09");
    EXPECT_EQ(FormatarDataHora("yyyy-mm-dd  hh:nn:ss", t), "2026-12-16  07:05:09");
    // The last millisecond of a day still formats as that day, not the next.
    EXPECT_EQ(FormatarDataHora("yyyymmdd", EncodeDateTime({2026, 1, 2, 23, 59, 59, 999})), "20260102");
    PartesDataHora p = DecodeDateTime(EncodeDateTime({2024, 2, 29, 23, 59, 59, 999}));
    EXPECT_EQ(std::tie(p.ano, p.mes, p.dia, p.hora, p.minuto, p.segundo, p.milissegundo),
              std::make_tuple(2024, 2, 29, 23, 59, 59, 999));
    EXPECT_EQ(DiasInteiros(t), static_cast<int>(EncodeDate(2026, 12, 16).dias));
}

TEST(DataHora, RelogioSubstituivel)
{
    DefinirRelogio([] { return EncodeDate(2030, 1, 1); });
    EXPECT_EQ(FormatarDataHora("dd/mm/yyyy", Now()), "01/01/2030");
    // An empty function brings back the system clock, shown by a date after 2020.
    DefinirRelogio({});
    EXPECT_GT(Now().dias, EncodeDate(2020, 1, 1).dias);
}

} // namespace
