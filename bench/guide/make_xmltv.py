#!/usr/bin/env python3
"""Writes a synthetic XMLTV guide for benchmarks: CHANNELS channels, HOURS hours of programmes from
2025-01-01 00:00 UTC, about 62 MB for 800 channels x 48 hours; with --gzip also FILE.gz."""
import argparse
import gzip
import random

WORDS = ("notícias jornal desporto futebol liga campeões filme série episódio temporada documentário "
         "natureza viagem cozinha receita música concerto festival debate entrevista análise economia "
         "política cultura história ciência tecnologia saúde ambiente oceano montanha cidade aldeia "
         "família amigos mistério aventura comédia drama romance ação suspense animação infantil "
         "manhã tarde noite direto resumo especial estreia final grande pequeno novo antigo verão "
         "inverno primavera outono norte sul leste oeste mar rio ponte estrada caminho segredo").split()


def sentence(rng, low, high):
    words = [rng.choice(WORDS) for _ in range(rng.randint(low, high))]
    return (" ".join(words)).capitalize() + "."


def stamp(minutes):
    day, rest = divmod(minutes, 24 * 60)
    hour, minute = divmod(rest, 60)
    # 2025-01-01 plus `day` days; January and February are enough for a few days of guide.
    month, mday = (1, day + 1) if day < 31 else (2, day - 30)
    return "2025%02d%02d%02d%02d00 +0000" % (month, mday, hour, minute)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("output")
    parser.add_argument("--channels", type=int, default=800)
    parser.add_argument("--hours", type=int, default=48)
    parser.add_argument("--gzip", action="store_true")
    args = parser.parse_args()

    rng = random.Random(20250101)
    # Providers repeat their programmes; a pool of titles and descriptions reused at random
    # gives a guide that compresses like the real ones.
    titles = [sentence(rng, 2, 5)[:-1] for _ in range(6000)]
    descriptions = [sentence(rng, 72, 128) + " " + sentence(rng, 24, 58) for _ in range(9000)]
    categories = ["Notícias", "Desporto", "Filmes", "Séries", "Infantil", "Música", "Documentários"]

    parts = ['<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE tv SYSTEM "xmltv.dtd">\n'
             '<tv generator-info-name="bench">\n']
    for c in range(args.channels):
        parts.append('  <channel id="canal%d.pt">\n    <display-name lang="pt">Canal %d &amp; Companhia</display-name>\n'
                     '    <icon src="http://logos.example/canal%d.png" />\n  </channel>\n' % (c, c, c))
    for c in range(args.channels):
        minute = 0
        while minute < args.hours * 60:
            length = rng.choice((15, 30, 30, 45, 60, 60, 90, 120))
            parts.append(
                '  <programme start="%s" stop="%s" channel="canal%d.pt">\n'
                '    <title lang="pt">%s</title>\n'
                '    <sub-title lang="pt">%s</sub-title>\n'
                '    <desc lang="pt">%s</desc>\n'
                '    <category lang="pt">%s</category>\n'
                '    <episode-num system="onscreen">T%d E%d</episode-num>\n'
                '  </programme>\n'
                % (stamp(minute), stamp(minute + length), c, rng.choice(titles), rng.choice(titles),
                   rng.choice(descriptions), rng.choice(categories), rng.randint(1, 9), rng.randint(1, 30)))
            minute += length
    parts.append("</tv>\n")
    data = "".join(parts).encode("utf-8")
    with open(args.output, "wb") as out:
        out.write(data)
    if args.gzip:
        with open(args.output + ".gz", "wb") as out:
            out.write(gzip.compress(data, compresslevel=6, mtime=0))


if __name__ == "__main__":
    main()
