#compdef placard
# Zsh completion of placard, the authoring tool of Placard announcements.
# As for bash (placard.bash), the commands and their options are read from
# placard's own help; the values of options with a fixed set are listed here.

_placard()
{
	local program=$words[1] command="" i
	for ((i = 2; i < CURRENT; i++)); do
		if [[ $words[i] != -* ]]; then
			command=$words[i]
			break
		fi
	done

	if [[ -z $command ]]; then
		if [[ $PREFIX == -* ]]; then
			compadd -- --help --version -h -V
		else
			compadd -- ${(f)"$($program --help 2>/dev/null |
				awk '/^Subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }')"}
		fi
		return
	fi

	local -a colours
	colours=(black blue green cyan red magenta brown light-grey dark-grey light-blue
		light-green light-cyan light-red light-magenta yellow white)
	case $words[CURRENT-1] in
	--mode)
		# The table's order, which is the numbers' order.
		compadd -V modes -- ${(f)"$($program modes 2>/dev/null |
			awk 'NR > 1 && $1 ~ /^[0-9]+$/ { print $1 }')"}
		return ;;
	--encoding) compadd -- auto utf-8 cp437 latin1 cp1252 cp850 iso-8859-2 koi8-r; return ;;
	--dither) compadd -- floyd ordered none; return ;;
	--help-band) compadd -- top bottom none; return ;;
	--position)
		compadd -- center top-left top top-right left right bottom-left bottom bottom-right
		return ;;
	--adapter) compadd -- cga ega vga svga; return ;;
	--display) compadd -- auto sdl terminal headless; return ;;
	--background | --*-color) compadd -- $colours; return ;;
	--scale) compadd -- 1 2 3 4 5 6 7 8; return ;;
	--from | --snapshots) _files -/; return ;;
	--art-top | --page-top | --window | --offset | --title | --seconds) return ;;
	esac

	if [[ $PREFIX == -* ]]; then
		compadd -- ${(f)"$($program $command --help 2>/dev/null | awk '
			/^  *-/ { n = split($1, names, ","); for (i = 1; i <= n; i++) print names[i] }')"}
		return
	fi
	_files
}

_placard "$@"
