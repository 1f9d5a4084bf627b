# nginx on loopback for the patch tests and benchmark: a free port, and a
# configuration of the caller's own servers that keeps every file nginx
# writes (pid, logs, temporary folders) in one folder of the test.
#
#   source tests/e2e/nginx.sh
#   port=$(nginx_free_port)
#   nginx_conf DIR <<CONF        # the http block's own lines
#       server { listen 127.0.0.1:$port; root ...; }
#   CONF
#   nginx -e DIR/error.log -c DIR/nginx.conf

nginx_free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

nginx_conf() {  # nginx_conf DIR: writes DIR/nginx.conf around the http block read from standard input
    local dir=$1
    mkdir -p "$dir"
    {
        cat <<CONF
daemon off;
worker_processes 1;
pid $dir/nginx.pid;
error_log $dir/error.log;
events { worker_connections 64; }
http {
    client_body_temp_path $dir/body;
    proxy_temp_path $dir/proxy;
    fastcgi_temp_path $dir/fastcgi;
    uwsgi_temp_path $dir/uwsgi;
    scgi_temp_path $dir/scgi;
CONF
        cat
        echo "}"
    } >"$dir/nginx.conf"
}
