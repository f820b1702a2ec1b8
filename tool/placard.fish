# Fish completion of placard, the authoring tool of Placard announcements.
# As for bash (placard.bash), the commands and their options are read from
# placard's own help; the values of options with a fixed set are listed here.

# The command on the line so far, if any: the first word after placard that
# is not an option.
function __placard_command
	for word in (commandline -opc)[2..-1]
		if not string match -q -- '-*' $word
			echo $word
			return 0
		end
	end
	return 1
end

function __placard_commands
	command placard --help 2>/dev/null | awk '/^Subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }'
end

function __placard_options
	command placard (__placard_command) --help 2>/dev/null | awk '
		/^  *-/ { n = split($1, names, ","); for (i = 1; i <= n; i++) print names[i] }'
end

# The values of the option before the word being completed; nothing (and
# status 1) when it has no fixed set.
function __placard_values
	set -l colours black blue green cyan red magenta brown light-grey dark-grey light-blue \
		light-green light-cyan light-red light-magenta yellow white
	switch (commandline -opc)[-1]
		case --mode
			command placard modes 2>/dev/null | awk 'NR > 1 && $1 ~ /^[0-9]+$/ { print $1 }'
		case --encoding
			printf '%s\n' auto utf-8 cp437 latin1 cp1252 cp850 iso-8859-2 koi8-r
		case --dither
			printf '%s\n' floyd ordered none
		case --help-band
			printf '%s\n' top bottom none
		case --position
			printf '%s\n' center top-left top top-right left right bottom-left bottom bottom-right
		case --adapter
			printf '%s\n' cga ega vga svga
		case --display
			printf '%s\n' auto sdl terminal headless
		case --background '--*-color'
			printf '%s\n' $colours
		case --scale
			printf '%s\n' 1 2 3 4 5 6 7 8
		case '*'
			return 1
	end
end

function __placard_wants_value
	__placard_values >/dev/null
end

complete -c placard -f
complete -c placard -n 'not __placard_command' -s h -l help -d 'Print the help and exit'
complete -c placard -n 'not __placard_command' -s V -l version -d 'Print the version and exit'
complete -c placard -n 'not __placard_command' -a '(__placard_commands)'
complete -c placard -n '__placard_command; and __placard_wants_value' -a '(__placard_values)'
complete -c placard -n '__placard_command; and not __placard_wants_value' -a '(__placard_options)'
complete -c placard -n '__placard_command; and not __placard_wants_value' -F
