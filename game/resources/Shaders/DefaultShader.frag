// The texel as stored: copies, erases and cuts depend on colour and alpha unchanged.
varying vec2 v_texCoord1;
uniform sampler2D u_texture1;

void main() {
    gl_FragColor = texture2D(u_texture1, v_texCoord1);
}
