# Bash completion of placard, the authoring tool of Placard announcements.
# The commands and their options are read from placard's own help, so they
# are always those of the placard that is installed; the values of options
# with a fixed set of values are listed here.

_placard_options()
{
	# Every option of `placard $1 --help`, one a line, with "=" after the
	# ones that take a value.
	"$2" "$1" --help 2>/dev/null | awk '
		/^  *-/ {
			n = split($1, names, ",")
			value = ($2 ~ /^[A-Z][A-Z,_]*$/ && $2 != "REQUIRED")
			for (i = 1; i <= n; i++)
				print names[i] (value ? "=" : "")
		}'
}

_placard()
{
	local cur prev words cword
	_init_completion -n = || return

	local program="${words[0]}"
	local command="" i
	for ((i = 1; i < cword; i++)); do
		if [[ "${words[i]}" != -* ]]; then
			command="${words[i]}"
			break
		fi
	done

	if [[ -z "$command" ]]; then
		if [[ "$cur" == -* ]]; then
			COMPREPLY=($(compgen -W "--help --version" -- "$cur"))
		else
			local commands
			commands="$("$program" --help 2>/dev/null |
				awk '/^Subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }')"
			COMPREPLY=($(compgen -W "$commands" -- "$cur"))
		fi
		return
	fi

	local colours="black blue green cyan red magenta brown light-grey dark-grey light-blue
		light-green light-cyan light-red light-magenta yellow white"
	case "$prev" in
	--mode)
		# The table's order, which is the numbers' order: bash would sort
		# them as text (10 before 4).
		COMPREPLY=($(compgen -W "$("$program" modes 2>/dev/null |
			awk 'NR > 1 && $1 ~ /^[0-9]+$/ { print $1 }')" -- "$cur"))
		compopt -o nosort 2>/dev/null
		return ;;
	--art-top | --page-top) return ;;
	--encoding) COMPREPLY=($(compgen -W "auto utf-8 cp437 latin1 cp1252 cp850 iso-8859-2 koi8-r" -- "$cur")); return ;;
	--dither) COMPREPLY=($(compgen -W "floyd ordered none" -- "$cur")); return ;;
	--help-band) COMPREPLY=($(compgen -W "top bottom none" -- "$cur")); return ;;
	--position)
		COMPREPLY=($(compgen -W "center top-left top top-right left right bottom-left bottom
			bottom-right" -- "$cur"))
		return ;;
	--adapter) COMPREPLY=($(compgen -W "cga ega vga svga" -- "$cur")); return ;;
	--display) COMPREPLY=($(compgen -W "auto sdl terminal headless" -- "$cur")); return ;;
	--background | --*-color) COMPREPLY=($(compgen -W "$colours" -- "$cur")); return ;;
	--page-colors)
		local prefix="" part="$cur"
		if [[ "$cur" == *,* ]]; then
			prefix="${cur%%,*},"
			part="${cur#*,}"
		fi
		COMPREPLY=($(compgen -P "$prefix" -W "$colours" -- "$part"))
		return ;;
	--keys)
		COMPREPLY=($(compgen -W "Esc Enter Tab Space Up Down Left Right Home End PgUp PgDn
			Ins Del F1 F2 F3 F4 F5 F6 F7 F8 F9 F10" -- "${cur##*,}"))
		return ;;
	--from | --snapshots) _filedir -d; return ;;
	--scale) COMPREPLY=($(compgen -W "1 2 3 4 5 6 7 8" -- "$cur")); return ;;
	--window | --offset | --title | --seconds) return ;;
	esac

	if [[ "$cur" == -* ]]; then
		local options
		options="$(_placard_options "$command" "$program")"
		COMPREPLY=($(compgen -W "${options//=/}" -- "$cur"))
		return
	fi
	# An option's value that is a file, or a positional: files.
	case "$command" in
	unpack)
		# FILE, then the folder.
		local positionals=0
		for ((i = 1; i < cword; i++)); do
			[[ "${words[i]}" != -* && "${words[i - 1]}" != -* ]] && positionals=$((positionals + 1))
		done
		if ((positionals >= 2)); then _filedir -d; else _filedir; fi ;;
	*) _filedir ;;
	esac
}

complete -F _placard placard
