# bash completion for frameweld-convert
_frameweld_convert() {
    local cur prev words cword
    _init_completion -s || return

    case $prev in
        --delay | --width | --height | --memory | --crf | --start | --end | -j | --jobs)
            return ;;
        --fit)
            COMPREPLY=($(compgen -W '320x240 640x480 1280x720 1920x1080' -- "$cur"))
            return ;;
        --depth)
            COMPREPLY=($(compgen -W '24 8 4 bw gray source' -- "$cur"))
            return ;;
        --loop | --optimize)
            COMPREPLY=($(compgen -W 'on off' -- "$cur"))
            return ;;
        --transparent)
            COMPREPLY=($(compgen -W 'none red lime blue white black btnface' -- "$cur"))
            return ;;
        --palette)
            COMPREPLY=($(compgen -W 'adaptive popularity' -- "$cur"))
            return ;;
        --dither)
            COMPREPLY=($(compgen -W 'none ordered diffusion' -- "$cur"))
            return ;;
        --sound)
            COMPREPLY=($(compgen -W 'movie none' -- "$cur"))
            return ;;
        --format)
            COMPREPLY=($(compgen -W 'gif avi png mp4 webm' -- "$cur"))
            return ;;
        --encoder)
            COMPREPLY=($(compgen -W 'libx264 libopenh264 mpeg4 libvpx-vp9 libvpx' -- "$cur"))
            return ;;
        --shard)
            COMPREPLY=($(compgen -W '1/2 2/2 1/4 2/4 3/4 4/4' -- "$cur"))
            return ;;
        --wav)
            _filedir '@(wav|WAV)'
            return ;;
        --list)
            _filedir
            return ;;
        -o | --output)
            _filedir '@(gif|GIF|avi|AVI|mp4|MP4|webm|WEBM)'
            return ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--delay --depth --width --height --fit --memory --loop
            --transparent --palette --dither --optimize --wav --sound --crf --encoder --start
            --end -o --output --format --list -j --jobs --shard --json -q --quiet -h --help
            --version' -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi
    # Inputs first; after one, outputs as well (a file or a folder of PNG frames).
    _filedir '@(avi|AVI|swf|SWF|gif|GIF|mp4|MP4|webm|WEBM)'
} &&
    complete -F _frameweld_convert frameweld-convert
