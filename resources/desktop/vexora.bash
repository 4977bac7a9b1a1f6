# bash completion for vexora: its commands, their options, project names, and
# the sections and keys of a project's options.

# Offers each line of standard input that starts with the word being completed,
# quoted for the command line. Its input comes by redirection, as a pipe would
# run it in a subshell and lose the offers.
_vexora_offer()
{
    local cur=$1 line
    while IFS= read -r line; do
        [[ -n $line && $line == "$cur"* ]] && COMPREPLY+=("$(printf '%q' "$line")")
    done
}

# A word as typed, without its quotes and backslashes (never evaluated).
_vexora_plain()
{
    local word=${1//\\/}
    word=${word//\'/}
    printf '%s' "${word//\"/}"
}

_vexora()
{
    local cur prev words cword
    _init_completion -n = || return
    local program=${words[0]}
    [[ $program == "~/"* ]] && program=$HOME/${program#"~/"}
    local commands="new list get set import index build upload run preview help"

    if ((cword == 1)); then
        COMPREPLY=($(compgen -W "$commands --help --version --headless --log= -i:" -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi

    local command=${words[1]}
    # Options that take a value, written --option=VALUE.
    case $cur in
        --site-list=* | --folder-list=* | --password-file=*)
            cur=${cur#*=}
            _filedir
            return
            ;;
        --folder=* | --output=*)
            cur=${cur#*=}
            _filedir -d
            return
            ;;
        --engine=*)
            COMPREPLY=($(compgen -W "js php php-mysql asp" -- "${cur#*=}"))
            return
            ;;
        --existing=*)
            COMPREPLY=($(compgen -W "skip replace rename" -- "${cur#*=}"))
            return
            ;;
        --site=* | --port=*)
            return
            ;;
    esac

    local options
    case $command in
        new) options="--site= --folder= --site-list= --folder-list= --output= --engine= --help" ;;
        list) options="--json --help" ;;
        get) options="--json --password-file= --help" ;;
        set) options="--password-file= --help" ;;
        import) options="--existing= --help" ;;
        index | run) options="--all --json --quiet --verbose --password-file= --help" ;;
        build | upload) options="--json --quiet --verbose --password-file= --help" ;;
        preview) options="--port= --no-browser --password-file= --help" ;;
        help)
            ((cword == 2)) && COMPREPLY=($(compgen -W "$commands" -- "$cur"))
            return
            ;;
        *) return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi

    # The arguments so far, without the options.
    local -a args=()
    local i
    for ((i = 2; i < cword; i++)); do
        [[ ${words[i]} == -* ]] || args+=("${words[i]}")
    done
    local typed
    typed=$(_vexora_plain "$cur")
    case $command in
        import)
            ((${#args[@]} == 0)) && _filedir -d
            ;;
        index | build | upload | run)
            _vexora_offer "$typed" < <("$program" list 2>/dev/null)
            ;;
        get | set | preview)
            ((${#args[@]} == 0)) && _vexora_offer "$typed" < <("$program" list 2>/dev/null)
            [[ $command == preview ]] && return
            local name section
            name=$(_vexora_plain "${args[0]-}")
            section=$(_vexora_plain "${args[1]-}")
            if ((${#args[@]} == 1)); then
                _vexora_offer "$typed" < <("$program" get "$name" 2>/dev/null | sed -n 's/^\[\(.*\)\]$/\1/p')
            elif ((${#args[@]} == 2)); then
                _vexora_offer "$typed" < <("$program" get "$name" "$section" 2>/dev/null | sed -n 's/^\([^=]*\)=.*$/\1/p')
            fi
            ;;
    esac
} &&
    complete -F _vexora vexora
