# fish completion for basefind: the options, and after -t, -s or neither a
# name in the tree of the installation that this basefind finds.  It asks the
# tool for the tree ("basefind -t" or "basefind -s", no name) and lists the
# entries of the folder named so far, folders with a "/" after them.
function __basefind_names
    set -l words (commandline -op)
    contains -- $words[2] --help --version; and return # no name then
    set -l option -s
    contains -- -t $words[2..-1]; and set option -t # -t anywhere wins
    set -l tree ($words[1] $option 2>/dev/null); or return
    test -d "$tree"; or return
    set -l token (commandline -ot)
    set -l folder (string replace -r '[^/]*$' '' -- "$token")
    for entry in $tree/$folder*
        test -d $entry; and set entry $entry/
        string replace -- $tree/ '' $entry
    end
end
complete -c basefind -f -a '(__basefind_names)'
complete -c basefind -o t -d 'the tools tree'
complete -c basefind -o s -d 'the share tree (the default)'
complete -c basefind -n 'test (count (commandline -opc)) = 1' -l help -d 'the usage'
complete -c basefind -n 'test (count (commandline -opc)) = 1' -l version -d 'the version'
