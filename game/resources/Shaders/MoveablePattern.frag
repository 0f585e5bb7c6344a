// A print stamped onto a board (blended with source alpha, one minus source alpha).
varying vec2 v_texCoord1;
uniform sampler2D u_texture1;

void main() {
    gl_FragColor = texture2D(u_texture1, v_texCoord1);
}
