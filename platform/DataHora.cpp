/*
 * Converts between calendar parts and the day-count value, reads the local clock, and formats
 * values by token. EncodeDateTime counts whole days from DIA_ZERO with the chrono calendar and
 * adds the time as a fraction of MS_POR_DIA; DecodeDateTime reverses those steps, rounding to the
 * millisecond. Now uses g_relogio when one is set.
 */
#include "platform/DataHora.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <sys/time.h>

namespace {

// The system's day zero.
constexpr std::chrono::sys_days DIA_ZERO{std::chrono::year{1899} / 12 / 30};
const double MS_POR_DIA = 86400000.0;

std::function<TDateTime()> g_relogio;

TDateTime RelogioDoSistema()
{
    // Local wall time to the millisecond: microseconds are truncated, not rounded, so 999999 µs
    // gives 999 ms.
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm local{};
    time_t segundos = tv.tv_sec;
    localtime_r(&segundos, &local);
    return EncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                           local.tm_sec, static_cast<int>(tv.tv_usec / 1000)});
}

// Left-pads with zeros to largura digits and never truncates: 5 at width 3 gives "005", 12345 at
// width 4 stays "12345".
void Dois(std::string& s, int v, int largura)
{
    std::string n = std::to_string(v);
    if (static_cast<int>(n.size()) < largura)
        s.append(static_cast<std::size_t>(largura) - n.size(), '0');
    s += n;
}

} // namespace

TDateTime EncodeDateTime(const PartesDataHora& p)
{
    using namespace std::chrono;
    const sys_days data{year{p.ano} / month{static_cast<unsigned>(p.mes)} / day{static_cast<unsigned>(p.dia)}};
    // Days before DIA_ZERO come out negative and the time fraction is still added, so the day
    // before at 06:00 gives -0.75.
    const long long dias = (data - DIA_ZERO).count();
    const double ms = ((p.hora * 60.0 + p.minuto) * 60.0 + p.segundo) * 1000.0 + p.milissegundo;
    return TDateTime{static_cast<double>(dias) + ms / MS_POR_DIA};
}

TDateTime EncodeDate(int ano, int mes, int dia)
{
    return EncodeDateTime({ano, mes, dia, 0, 0, 0, 0});
}

int DiasInteiros(TDateTime valor)
{
    return static_cast<int>(std::floor(valor.dias));
}

PartesDataHora DecodeDateTime(TDateTime valor)
{
    PartesDataHora p;
    long long dias = static_cast<long long>(std::floor(valor.dias));
    // Rounding can reach a full day: a fraction of 0.9999999999 gives 86400000 ms, which becomes
    // 00:00:00.000 of the next day rather than hour 24.
    long long ms = std::llround((valor.dias - static_cast<double>(dias)) * MS_POR_DIA);
    if (ms >= 86400000LL) {
        ++dias;
        ms -= 86400000LL;
    }
    const std::chrono::year_month_day data{DIA_ZERO + std::chrono::days{dias}};
    p.ano = static_cast<int>(data.year());
    p.mes = static_cast<int>(static_cast<unsigned>(data.month()));
    p.dia = static_cast<int>(static_cast<unsigned>(data.day()));
    p.milissegundo = static_cast<int>(ms % 1000);
    ms /= 1000;
    p.segundo = static_cast<int>(ms % 60);
    ms /= 60;
    p.minuto = static_cast<int>(ms % 60);
    p.hora = static_cast<int>(ms / 60);
    return p;
}

TDateTime Now()
{
    return g_relogio ? g_relogio() : RelogioDoSistema();
}

void DefinirRelogio(std::function<TDateTime()> relogio)
{
    g_relogio = std::move(relogio);
}

std::string FormatarDataHora(const std::string& formato, TDateTime valor)
{
    const PartesDataHora p = DecodeDateTime(valor);
    std::string s;
    std::size_t i = 0;
    // Matches t at position i and moves i past it; tokens are tried in the order below, so "mm"
    // always means month (minutes are "nn"). Example: "hh:nn:ss.zzz" with 0.5 gives
    // "12:00:00.000".
    auto token = [&](const char* t) {
        const std::size_t n = std::char_traits<char>::length(t);
        if (formato.compare(i, n, t) == 0) {
            i += n;
            return true;
        }
        return false;
    };
    while (i < formato.size()) {
        if (token("yyyy"))
            Dois(s, p.ano, 4);
        else if (token("dd"))
            Dois(s, p.dia, 2);
        else if (token("mm"))
            Dois(s, p.mes, 2);
        else if (token("hh"))
            Dois(s, p.hora, 2);
        else if (token("nn"))
            Dois(s, p.minuto, 2);
        else if (token("ss"))
            Dois(s, p.segundo, 2);
        else if (token("zzz"))
            Dois(s, p.milissegundo, 3);
        else
            s += formato[i++];
    }
    return s;
}
